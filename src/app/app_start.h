#pragma once

// The application's start-up, shared by main() and the tests that run the real application:
// the process settings, then (under crash reporting) the storage, the application scope, the
// root component and the window.

#include <qcoro/qcorotask.h>

class QQmlApplicationEngine;
class QQuickWindow;

namespace orvanel {

class AppBootstrap;
class Scope;

// Names, icon and the C numeric locale libmpv needs; call right after the application object.
void prepareApplication();

// Starts crash reporting, which then runs startApplication().
void launchApplication();

// Opens the storage and builds everything below; exits the event loop with code 1 when the
// storage or the window cannot be made.
QCoro::Task<> startApplication();

// What start-up made, alive until stopApplication(); null until start-up built it.
struct AppRuntimeView {
    Scope *scope = nullptr;
    AppBootstrap *bootstrap = nullptr;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;
};
AppRuntimeView appRuntime();

// Tears down what start-up made, in reverse, before the application object goes.
void stopApplication();

} // namespace orvanel
