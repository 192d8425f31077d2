#pragma once

// The application's one messenger: short messages shown as a floating bar at the bottom of
// the window, over the routed pages. C++ and QML post through the same instance; the root
// component draws what it is asked to show.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

class AppSnackHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AppSnackHost &instance();
    static AppSnackHost *create(QQmlEngine *, QJSEngine *);

    // Shows `text` (trimmed; a blank text shows nothing).
    Q_INVOKABLE void show(const QString &text);

    // A message of the profile flows. It leaves after `durationMs` (0: the default time, longer
    // with an action so there is time to reach it), when its close control or its action is
    // pressed, or when another message replaces it; its action goes with it.
    // How the bar looks: on the theme's surface (the profile flows), white text on a dark panel,
    // or white text on red, in both appearances.
    enum class Tone { surface, dark, alert };
    struct ActionSnack {
        QString text;
        QString actionLabel;
        std::function<void()> onAction;
        int durationMs = 0;
        Tone tone = Tone::surface;
    };
    void showActionSnack(ActionSnack snack);
    // Runs the action of the shown message once (the bar's button) and hides it.
    Q_INVOKABLE void runAction();
    // Hides the shown message of the profile flows (its close control); its action is dropped.
    Q_INVOKABLE void dismiss();
    bool hasAction() const { return bool(m_action); }
    static constexpr int kDefaultDurationMs = 4000;
    static constexpr int kActionDurationMs = 10000;
    QString lastText() const { return m_lastText; }
    QString lastActionLabel() const { return m_lastActionLabel; }
    int lastDurationMs() const { return m_lastDurationMs; }
    Tone lastTone() const { return m_lastTone; }

Q_SIGNALS:
    void messageRequested(const QString &text);
    // `tone`: "surface", "dark" or "alert".
    void actionSnackRequested(const QString &text, const QString &actionLabel, int durationMs, const QString &tone);
    // The profile flows' message has left (its time ran out, or it was closed or acted on).
    void actionSnackDismissed();

private:
    explicit AppSnackHost(QObject *parent = nullptr);

    std::function<void()> m_action;
    QString m_lastText;
    QString m_lastActionLabel;
    int m_lastDurationMs = 0;
    Tone m_lastTone = Tone::surface;
    QTimer m_expiry;
};

// Shows `text` only while `context` (the screen or item that asked) still exists.
void showSnack(const QPointer<QObject> &context, const QString &text);

} // namespace orvanel
