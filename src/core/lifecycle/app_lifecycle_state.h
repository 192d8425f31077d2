#pragma once

// The application's lifecycle as its parts react to it, taken from the application state
// and from the main window: a minimised or hidden window counts as hidden, then paused, so
// background rules work on a desktop where the application state alone never says so.

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace orvanel {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The state for an application state and whether the main window is on screen.
AppLifecycleState lifecycleStateFor(Qt::ApplicationState appState, bool windowOnScreen);

class AppLifecycle : public QObject {
    Q_OBJECT

public:
    // Follows the application object's state and its end, when there is one.
    explicit AppLifecycle(QObject *parent = nullptr);

    AppLifecycleState state() const { return m_state; }
    // The window's visibility counts once it has been on screen (the start-up window is
    // prepared hidden before it is shown).
    void watchWindow(QWindow *window);

Q_SIGNALS:
    // Only on a change; a move to paused passes through hidden.
    void stateChanged(orvanel::AppLifecycleState state);

private:
    void recompute();
    void moveTo(AppLifecycleState state);

    AppLifecycleState m_state = AppLifecycleState::resumed;
    Qt::ApplicationState m_appState = Qt::ApplicationActive;
    QPointer<QWindow> m_window;
    bool m_windowSeen = false;
};

// The process's lifecycle (made on first use, owned by the application object).
AppLifecycle &appLifecycle();

} // namespace orvanel
