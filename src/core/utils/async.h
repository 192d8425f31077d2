#pragma once

// Shared asynchronous machinery on QCoro: yielding, a FIFO mutex, a bounded gate,
// single-flight work, cancellation and fire-and-forget roots that never lose an error.

#include "core/utils/errors.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace orvanel {

// Resumes a coroutine handle on the next turn of the current thread's event loop.
void resumeLater(std::coroutine_handle<> h);

// The application's close. Once it has begun, suspended work ends while everything it uses
// still lives: a wait of ours that resumes throws OperationCancelled (a lock or gate slot that
// was handed over is passed on first), new requests and sleeps end at once, and waits that
// could last for ever (signals, replies, frames, timers) are woken through ClosingWake.
void beginClosing();
bool isClosing();
// Throws OperationCancelled once the close has begun.
void throwIfClosing();
// Back to running, for a test program that closes its work and then goes on.
void endClosing();

// A long wait's wake-up: `wake` runs once when the close begins (inside beginClosing, or at
// once when the close has already begun). It must not resume a coroutine inside the call:
// resumeLater does it on a later turn. Dropping the object withdraws the wake-up.
class ClosingWake {
public:
    ClosingWake() = default;
    explicit ClosingWake(std::function<void()> wake);
    ClosingWake(ClosingWake &&o) noexcept : m_id(std::exchange(o.m_id, 0)) { }
    ClosingWake &operator=(ClosingWake &&o) noexcept;
    ClosingWake(const ClosingWake &) = delete;
    ClosingWake &operator=(const ClosingWake &) = delete;
    ~ClosingWake() { withdraw(); }
    void withdraw();

private:
    std::uint64_t m_id = 0;
};

// Work started through runDetached that has not ended yet, and the contexts it was started
// under ("provider x3"), for the close's log.
int liveDetachedTasks();
QStringList liveDetachedContexts();

// Runs the event loop until no detached task is left or `bound` has passed, and says whether
// none is left. Called after beginClosing and before anything the work uses is freed.
bool settleDetachedTasks(std::chrono::milliseconds bound);

// Said when the close gave up on work that never ended: from then on nothing may resume it, as
// what it holds is freed, so finishSuspendedWork gives the event queue no more turns.
void abandonSuspendedWork();

// At the end of the program, once its objects are gone: drops the process clock's pending timers
// and gives the event queue its last turns, so work woken by what went (cancelled sleeps,
// requests whose manager closed, waits on disposed providers) unwinds instead of staying
// suspended, which LeakSanitizer would rightly report as lost frames. Does nothing once a
// close has abandoned work (abandonSuspendedWork).
void finishSuspendedWork();

// Lets the event loop run once before the coroutine continues (long catalog loops).
QCoro::Task<> yieldToEventLoop();

// FIFO, non-reentrant. `co_await mutex.lock()` gives a guard that releases on scope exit,
// including when the holder throws. Ownership passes straight to the next waiter.
class AsyncMutex {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex *m) : m_mutex(m) { }
        Guard(Guard &&o) noexcept : m_mutex(std::exchange(o.m_mutex, nullptr)) { }
        Guard &operator=(Guard &&o) noexcept
        {
            if (this != &o) {
                release();
                m_mutex = std::exchange(o.m_mutex, nullptr);
            }
            return *this;
        }
        ~Guard() { release(); }
        void release()
        {
            if (auto *m = std::exchange(m_mutex, nullptr))
                m->unlock();
        }

    private:
        AsyncMutex *m_mutex = nullptr;
    };

    struct LockAwaiter {
        AsyncMutex &mutex;
        bool waited = false;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> h)
        {
            waited = true;
            mutex.m_waiters.push_back(h);
        }
        // Handed over while the application closes: passed on, and the waiter ends cancelled.
        Guard await_resume();
    };

    LockAwaiter lock() { return LockAwaiter {*this}; }
    bool isLocked() const { return m_locked; }
    int waiting() const { return static_cast<int>(m_waiters.size()); }

private:
    void unlock();

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

// At most N holders at once; waiters are served first come, first served, with
// priority waiters ahead of ordinary ones.
class AsyncGate {
public:
    class Slot {
    public:
        Slot() = default;
        explicit Slot(AsyncGate *g) : m_gate(g) { }
        Slot(Slot &&o) noexcept : m_gate(std::exchange(o.m_gate, nullptr)) { }
        Slot &operator=(Slot &&o) noexcept
        {
            if (this != &o) {
                release();
                m_gate = std::exchange(o.m_gate, nullptr);
            }
            return *this;
        }
        ~Slot() { release(); }
        void release()
        {
            if (auto *g = std::exchange(m_gate, nullptr))
                g->releaseSlot();
        }

    private:
        AsyncGate *m_gate = nullptr;
    };

    struct AcquireAwaiter {
        AsyncGate &gate;
        bool priority;
        bool waited = false;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> h);
        // Handed a slot while the application closes: passed on, and the waiter ends cancelled.
        Slot await_resume();
    };

    explicit AsyncGate(int slots) : m_slots(slots < 1 ? 1 : slots) { }

    AcquireAwaiter acquire(bool priority = false) { return AcquireAwaiter {*this, priority}; }
    int slots() const { return m_slots; }
    int running() const { return m_running; }
    int waiting() const { return static_cast<int>(m_priority.size() + m_waiters.size()); }

private:
    void releaseSlot();

    int m_slots;
    int m_running = 0;
    std::deque<std::coroutine_handle<>> m_priority;
    std::deque<std::coroutine_handle<>> m_waiters;
};

// Cancellation shared between the starter of some work and the work itself.
class CancelToken {
public:
    CancelToken();
    void cancel();
    bool isCancelled() const;
    void throwIfCancelled() const;
    // Called once on cancel (at once when already cancelled). Returns an id for disconnect.
    int onCancel(std::function<void()> fn) const;
    void disconnect(int id) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Starts `task` without awaiting it; an escaping exception goes to the handler installed
// with setUnhandledTaskErrorHandler (crash reporting), tagged with `context`.
void runDetached(QCoro::Task<> task, QString context);
using UnhandledTaskErrorHandler = std::function<void(std::exception_ptr, const QString &context)>;
void setUnhandledTaskErrorHandler(UnhandledTaskErrorHandler handler);

// Single-flight: while one run is in flight, further calls share its result (or error).
template<typename T> class SingleFlight {
public:
    using Factory = std::function<QCoro::Task<T>()>;

    bool inFlight() const { return static_cast<bool>(m_slot->flight); }

    QCoro::Task<T> run(Factory start)
    {
        // Held by the run, not reached through `this`: a run can end after its owner has gone.
        const std::shared_ptr<Slot> slot = m_slot;
        if (auto flight = slot->flight) {
            co_await Waiter {*flight};
            if (flight->error)
                std::rethrow_exception(flight->error);
            if constexpr (!std::is_void_v<T>)
                co_return static_cast<const T &>(*flight->value); // a copy: QCoro moves from lvalues
            else
                co_return;
        }
        auto flight = std::make_shared<Flight>();
        slot->flight = flight;
        try {
            if constexpr (std::is_void_v<T>) {
                auto task = start();
                co_await std::move(task);
            } else {
                auto task = start();
                flight->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            flight->error = std::current_exception();
        }
        if (slot->flight == flight)
            slot->flight.reset();
        flight->done = true;
        for (auto h : flight->waiters)
            resumeLater(h);
        flight->waiters.clear();
        if (flight->error)
            std::rethrow_exception(flight->error);
        if constexpr (!std::is_void_v<T>)
            co_return static_cast<const T &>(*flight->value); // a copy: QCoro moves from lvalues
    }

private:
    struct Empty { };
    struct Flight {
        bool done = false;
        std::conditional_t<std::is_void_v<T>, std::optional<Empty>, std::optional<T>> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Waiter {
        Flight &flight;
        bool waited = false;
        bool await_ready() const noexcept { return flight.done; }
        void await_suspend(std::coroutine_handle<> h)
        {
            waited = true;
            flight.waiters.push_back(h);
        }
        void await_resume() const
        {
            if (waited)
                throwIfClosing();
        }
    };

    struct Slot {
        std::shared_ptr<Flight> flight;
    };
    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};

} // namespace orvanel
