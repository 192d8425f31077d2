/*
 * Folds two inputs, the application state and the watched window's visibility, into one lifecycle
 * value. Changes of either end in recompute(), which derives the value and passes it to moveTo(),
 * where stateChanged is emitted. Quitting goes straight to moveTo() with detached, after which
 * recompute() changes nothing.
 */
#include "core/lifecycle/app_lifecycle_state.h"

#include <QGuiApplication>

namespace orvanel {

AppLifecycleState lifecycleStateFor(Qt::ApplicationState appState, bool windowOnScreen)
{
    if (!windowOnScreen)
        return AppLifecycleState::paused;
    switch (appState) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        break;
    }
    return AppLifecycleState::paused;
}

AppLifecycle::AppLifecycle(QObject *parent) : QObject(parent)
{
    // Without a GUI application nothing is connected here and the state stays resumed until a
    // watched window changes it.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    m_appState = QGuiApplication::applicationState();
    m_state = lifecycleStateFor(m_appState, true);
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        m_appState = state;
        recompute();
    });
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { moveTo(AppLifecycleState::detached); });
}

void AppLifecycle::watchWindow(QWindow *window)
{
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    m_windowSeen = false;
    if (!window)
        return;
    connect(window, &QWindow::visibilityChanged, this, &AppLifecycle::recompute);
    // The QPointer is already null when destroyed arrives, so recompute() falls back to the
    // application state alone.
    connect(window, &QObject::destroyed, this, [this] {
        m_windowSeen = false;
        recompute();
    });
    recompute();
}

void AppLifecycle::recompute()
{
    if (m_state == AppLifecycleState::detached)
        return;
    bool onScreen = true;
    if (m_window) {
        const QWindow::Visibility visibility = m_window->visibility();
        const bool shown = visibility != QWindow::Hidden && visibility != QWindow::Minimized;
        m_windowSeen = m_windowSeen || shown;
        // A window still hidden before its first show counts as on screen; once shown and then
        // minimised, it gives paused.
        onScreen = shown || !m_windowSeen;
    }
    moveTo(lifecycleStateFor(m_appState, onScreen));
}

void AppLifecycle::moveTo(AppLifecycleState state)
{
    if (state == m_state)
        return;
    const bool wasVisible = m_state == AppLifecycleState::resumed || m_state == AppLifecycleState::inactive;
    // From resumed, a minimised window emits hidden and then paused. If a listener changes the
    // state during the first signal, stopping here keeps the older paused from overwriting it.
    if (state == AppLifecycleState::paused && wasVisible) {
        m_state = AppLifecycleState::hidden;
        Q_EMIT stateChanged(m_state);
        if (m_state != AppLifecycleState::hidden)
            return; // a listener moved it on meanwhile
    }
    m_state = state;
    Q_EMIT stateChanged(state);
}

AppLifecycle &appLifecycle()
{
    static AppLifecycle *instance = new AppLifecycle(QCoreApplication::instance());
    return *instance;
}

} // namespace orvanel
