/*
 * Suspends a coroutine until a signal, the sender's destruction or the application's close. The
 * constructor connects the first two before anything is awaited, so a signal that comes early is
 * remembered and the await does not suspend. Each event sets its flag in the shared state and then
 * calls wake(), and await_resume() reads the flags to pick the outcome.
 */
#include "core/utils/signal_wait.h"

#include "core/utils/async.h"

#include <QTimer>

#include <utility>

namespace orvanel {

struct SignalWait::State : std::enable_shared_from_this<SignalWait::State> {
    bool signalled = false;
    bool senderGone = false;
    bool resumeQueued = false;
    bool closed = false;
    std::coroutine_handle<> waiter;
    // The application's close ends the wait: the signal may never come.
    ClosingWake closing;
    // Receiver of both connections: they end with it.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();

    void wake()
    {
        if (!waiter || resumeQueued)
            return;
        resumeQueued = true;
        // Weak, so a state released before the timer fires is not resumed; a signal followed by
        // the sender's destruction in the same turn still gives one resume.
        QTimer::singleShot(0, [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->resumeQueued = false;
                if (auto h = std::exchange(self->waiter, {}))
                    h.resume();
            }
        });
    }
};

SignalWait::SignalWait(QObject *sender, const Connect &connect) : m_state(std::make_shared<State>())
{
    // No sender counts as one already destroyed: the await finishes at once with false.
    if (!sender) {
        m_state->senderGone = true;
        return;
    }
    const std::weak_ptr<State> weak = m_state;
    QObject::connect(sender, &QObject::destroyed, m_state->context.get(), [weak] {
        if (auto state = weak.lock()) {
            state->senderGone = true;
            state->wake();
        }
    });
    connect(m_state->context.get(), [weak] {
        if (auto state = weak.lock()) {
            state->signalled = true;
            state->wake();
        }
    });
}

bool SignalWait::await_ready() const noexcept
{
    return m_state->signalled || m_state->senderGone;
}

void SignalWait::await_suspend(std::coroutine_handle<> h) noexcept
{
    m_state->waiter = h;
    m_state->closing = ClosingWake([weak = m_state->weak_from_this()] {
        if (auto state = weak.lock()) {
            state->closed = true;
            state->wake();
        }
    });
}

bool SignalWait::await_resume()
{
    m_state->closing.withdraw();
    // Drops both connections, so this state records no later signal.
    m_state->context.reset();
    if (m_state->closed)
        throw OperationCancelled();
    return m_state->signalled;
}

} // namespace orvanel
