#pragma once

// The application's one messenger: short messages shown as a floating bar at the bottom of
// the window, over the routed pages. C++ and QML post through the same instance; the root
// component draws what it is asked to show.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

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

Q_SIGNALS:
    void messageRequested(const QString &text);

private:
    explicit AppSnackHost(QObject *parent = nullptr) : QObject(parent) { }
};

// Shows `text` only while `context` (the screen or item that asked) still exists.
void showSnack(const QPointer<QObject> &context, const QString &text);

} // namespace orvanel
