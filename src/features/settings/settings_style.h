#pragma once

// The look every settings panel shares: gaps, sizes, colours, the section heading, the
// category outline icons (drawn from SVG text made here, served as images) and the snack
// queue the panels post their short messages to.

#include "core/utils/clock.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickImageProvider>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <deque>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

// The red accent of dangerous actions (material red A200).
inline constexpr QRgb kSettingsDangerRed = 0xFFFF5252;

// "#" and the six upper-case hex digits of the colour; its opacity is dropped.
QString _strokeHex(const QColor &color);
// The SVG document of one outline drawing (shapes on the 24-unit grid) in `color`.
QByteArray _outlineSvg(const QString &shapes, const QColor &color);

namespace SettingsOutlineIcons {
// "sliders", "monitorPlay", "sparkleInfo", "users", "serverStack", "infoCircle",
// "databaseClock".
const QStringList &names();
// The drawing of `name` in `color`; empty for an unknown name.
QByteArray svg(const QString &name, const QColor &color);
// The drawing rendered at `size` pixels square, scaled to fit and centred.
QImage render(const QString &name, const QColor &color, int size);
} // namespace SettingsOutlineIcons

// image://settingsicons/<name>/<RRGGBB>
class SettingsOutlineIconProvider final : public QQuickImageProvider {
public:
    SettingsOutlineIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// Messages wait their turn: each stays 4 s, then the next one is shown.
class SettingsSnackQueue : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kDuration {4000};

    using Show = std::function<void(const QString &text)>;
    // `show` defaults to the application's snack host.
    explicit SettingsSnackQueue(Clock &clock = Clock::system(), Show show = {}, QObject *parent = nullptr);
    static SettingsSnackQueue &instance();
    // Tests: the queue `instance` answers (null: the application's again).
    static void install(SettingsSnackQueue *queue);

    void post(const QString &text);
    int waiting() const { return static_cast<int>(m_queue.size()); }
    bool showing() const { return m_timer.isActive(); }

private:
    void showNext();

    Show m_show;
    std::deque<QString> m_queue;
    ClockTimer m_timer;
};

// Shows `text` through the settings queue while `context` (the panel that asked) still exists.
void settingsSnack(const QPointer<QObject> &context, const QString &text);

class SettingsStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int fieldGap READ fieldGap CONSTANT)
    Q_PROPERTY(int sectionBlockGap READ sectionBlockGap CONSTANT)
    Q_PROPERTY(int smallGap READ smallGap CONSTANT)
    Q_PROPERTY(int inlineGap READ inlineGap CONSTANT)
    Q_PROPERTY(int iconBadgeSize READ iconBadgeSize CONSTANT)
    Q_PROPERTY(int titleFontSize READ titleFontSize CONSTANT)
    Q_PROPERTY(int bodyFontSize READ bodyFontSize CONSTANT)
    Q_PROPERTY(QColor dangerRed READ dangerRed CONSTANT)

public:
    static SettingsStyle *create(QQmlEngine *engine, QJSEngine *);

    // The desktop values of the settings' gaps and sizes.
    static int fieldGap() { return 12; }
    static int sectionBlockGap() { return 24; }
    static int smallGap() { return 4; }
    static int inlineGap() { return 14; }
    static int iconBadgeSize() { return 40; }
    static int titleFontSize() { return 15; }
    static int bodyFontSize() { return 12; }
    static QColor dangerRed() { return QColor::fromRgba(kSettingsDangerRed); }

    // A section's heading: the title in capitals, accents kept.
    Q_INVOKABLE static QString sectionHeading(const QString &title);
    // The address of an outline icon in `color`.
    Q_INVOKABLE static QString iconSource(const QString &name, const QColor &color);
    // Posts to the settings snack queue.
    Q_INVOKABLE static void snack(const QString &text);

private:
    explicit SettingsStyle(QObject *parent = nullptr) : QObject(parent) { }
};

} // namespace orvanel
