#pragma once

// The application's lifecycle as the start-up reacts to it. The base class is the seam:
// tests call notify(); the Qt source maps QGuiApplication's states onto it.

#include "core/lifecycle/app_lifecycle_state.h"

#include <QObject>

namespace orvanel {

class AppLifecycleSource : public QObject {
    Q_OBJECT

public:
    explicit AppLifecycleSource(QObject *parent = nullptr) : QObject(parent) { }
    void notify(AppLifecycleState state) { Q_EMIT stateChanged(state); }

Q_SIGNALS:
    void stateChanged(orvanel::AppLifecycleState state);
};

// The process's lifecycle (appLifecycle()): active → resumed, inactive → inactive, hidden →
// hidden, suspended or a minimised / hidden main window → paused (through hidden); the end of
// the event loop → detached.
class QtAppLifecycleSource final : public AppLifecycleSource {
    Q_OBJECT

public:
    explicit QtAppLifecycleSource(QObject *parent = nullptr);
};

} // namespace orvanel
