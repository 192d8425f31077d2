/*
 * Lets one coroutine sleep until an event, a time-out or the application's close, whichever comes
 * first. Event, timer and closing hook share one CastOneShotState: the first to act withdraws the
 * others and takes the handle out, so the coroutine is resumed once. Only fire() and fireNow() set
 * `fired`, which tells the waiter the event from the other two.
 */
#include "core/cast/cast_wait.h"

#include "core/utils/async.h"

namespace orvanel {

struct CastOneShotState : std::enable_shared_from_this<CastOneShotState> {
    bool fired = false;
    std::coroutine_handle<> waiter;
    Clock *clock = nullptr;
    Clock::TimerId timer = 0;
    // The application's close ends the wait as a time-out would: its timer is dropped then.
    ClosingWake closing;

    void resumeWaiter()
    {
        closing.withdraw();
        if (timer && clock)
            clock->cancel(std::exchange(timer, 0));
        if (auto h = std::exchange(waiter, nullptr))
            resumeLater(h);
    }
};

CastOneShot::CastOneShot() : m_state(std::make_shared<CastOneShotState>()) { }

void CastOneShot::fire() const
{
    if (m_state->fired)
        return;
    m_state->fired = true;
    m_state->resumeWaiter();
}

void CastOneShot::fireNow() const
{
    if (m_state->fired)
        return;
    m_state->fired = true;
    m_state->closing.withdraw();
    if (m_state->timer && m_state->clock)
        m_state->clock->cancel(std::exchange(m_state->timer, 0));
    if (auto h = std::exchange(m_state->waiter, nullptr))
        h.resume();
}

bool CastOneShot::fired() const
{
    return m_state->fired;
}

// A time-out of zero or less never suspends: with 0 ms and no event, the wait gives false at once.
bool CastOneShot::Awaiter::await_ready() const noexcept
{
    return state->fired || (timeout && timeout->count() <= 0);
}

void CastOneShot::Awaiter::await_suspend(std::coroutine_handle<> h)
{
    state->waiter = h;
    state->clock = clock;
    if (timeout) {
        // A weak reference, so the timer does not keep the state alive once its CastOneShot is
        // gone.
        std::weak_ptr<CastOneShotState> weak = state->weak_from_this();
        state->timer = clock->schedule(*timeout, [weak] {
            if (auto s = weak.lock()) {
                s->timer = 0;
                s->resumeWaiter();
            }
        });
    }
    state->closing = ClosingWake([weak = state->weak_from_this()] {
        if (auto s = weak.lock())
            s->resumeWaiter();
    });
}

bool CastOneShot::Awaiter::await_resume() const noexcept
{
    state->waiter = nullptr;
    // An event that comes between the time-out and this resumption still counts.
    return state->fired;
}

} // namespace orvanel
