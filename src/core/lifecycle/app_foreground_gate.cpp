#include "core/lifecycle/app_foreground_gate.h"

#include "core/utils/async.h"

namespace orvanel {

void AppForegroundGate::Waiter::complete()
{
    if (completed)
        return;
    completed = true;
    // Resumed from the event loop, in the order they started waiting (zero timers keep order).
    for (auto h : std::exchange(handles, {}))
        resumeLater(h);
}

void AppForegroundGate::onBackground()
{
    if (!m_enabled || !m_isForeground)
        return;
    m_isForeground = false;
    ++m_backgroundGeneration;
}

void AppForegroundGate::onForeground()
{
    if (!m_enabled || m_isForeground)
        return;
    m_isForeground = true;
    if (auto waiter = std::exchange(m_waiter, nullptr))
        waiter->complete();
}

QCoro::Task<> AppForegroundGate::waitUntilForeground()
{
    if (!m_enabled || m_isForeground)
        co_return;
    if (!m_waiter) {
        m_waiter = std::make_shared<Waiter>();
        // The application's close ends the wait: the return may never come.
        m_waiter->closing = ClosingWake([weak = std::weak_ptr<Waiter>(m_waiter)] {
            if (auto waiter = weak.lock())
                waiter->complete();
        });
    }
    // The awaiter holds its own reference: the gate drops the waiter when completing it. It is
    // named, not a temporary of the co_await: g++ 12 destroys such a temporary twice.
    WaiterAwaiter awaiter {m_waiter};
    co_await awaiter;
    throwIfClosing();
}

AppForegroundGate &appForegroundGateProvider()
{
    // Nothing in this application switches it on; it lives for the whole process.
    static AppForegroundGate gate(false);
    return gate;
}

} // namespace orvanel
