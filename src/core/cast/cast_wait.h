#pragma once

// A one-time event a coroutine can wait for with a time-out on a Clock: the cast waits
// (receiver application, media ready, name lookups) each complete at most once, and a wait
// that timed out stays harmless when the event comes later.

#include "core/utils/clock.h"

#include <coroutine>
#include <memory>
#include <optional>

namespace orvanel {

class CastOneShot {
public:
    CastOneShot();

    // The first call wins; later calls do nothing.
    void fire() const;
    // Fires and resumes the waiter inside this call: for the application's teardown, after
    // which no event loop turns to resume it.
    void fireNow() const;
    bool fired() const;

    // Holds a plain pointer: the awaiting coroutine keeps its CastOneShot (and so the state)
    // alive, and an awaiter with a shared_ptr member was freed twice as a co_await temporary.
    struct Awaiter {
        struct CastOneShotState *state;
        Clock *clock;
        std::optional<Millis> timeout;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> h);
        // True when the event came, false on time-out or when the application closes.
        bool await_resume() const noexcept;
    };
    // One waiter at a time. Without a time-out it waits for the event alone.
    Awaiter wait(Clock &clock, std::optional<Millis> timeout) const { return Awaiter {m_state.get(), &clock, timeout}; }

private:
    std::shared_ptr<struct CastOneShotState> m_state;
};

} // namespace orvanel
