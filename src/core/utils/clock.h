#pragma once

// Every timer, delay, debounce and watchdog takes its time from a Clock, so rules of
// seconds or minutes can be driven by hand in tests (FakeClock).

#include <QDateTime>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

using Millis = std::chrono::milliseconds;

class Clock {
public:
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;

    // Monotonic time in milliseconds: use it for durations.
    virtual std::int64_t monotonicMs() const = 0;
    // Wall time in local time zone: use it for calendar rules and stored stamps.
    virtual QDateTime now() const = 0;
    std::int64_t nowMsSinceEpoch() const { return now().toMSecsSinceEpoch(); }

    // Calls `fn` once after `delay` on the thread that owns the clock's event loop.
    virtual TimerId schedule(Millis delay, std::function<void()> fn) = 0;
    // Cancelling an id that already fired or was cancelled does nothing.
    virtual void cancel(TimerId id) = 0;

    // The process clock (real time, Qt timers). Never null.
    static Clock &system();
};

// Drops every pending timer of the process clock, at the end of the program: their sleepers end
// with OperationCancelled once the event queue is run (see finishSuspendedWork).
void cancelSystemTimers();

// Suspends the calling coroutine for `delay` on `clock`; OperationCancelled when the clock is
// destroyed first.
QCoro::Task<> sleepFor(Clock &clock, Millis delay);

// A restartable single-shot or repeating timer bound to a Clock; stops on destruction.
class ClockTimer {
public:
    explicit ClockTimer(Clock &clock = Clock::system()) : m_clock(&clock) { }
    ~ClockTimer() { stop(); }
    ClockTimer(const ClockTimer &) = delete;
    ClockTimer &operator=(const ClockTimer &) = delete;

    void start(Millis delay, std::function<void()> fn, bool repeating = false);
    // Starts again with the last delay and callback.
    void restart();
    void stop();
    bool isActive() const { return m_id != 0; }
    Clock &clock() const { return *m_clock; }

private:
    void arm();

    Clock *m_clock;
    Clock::TimerId m_id = 0;
    Millis m_delay {0};
    bool m_repeating = false;
    std::shared_ptr<std::function<void()>> m_fn;
};

// A clock that only moves when told to. Timers fire inside advance(), in due order.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(12, 0)));

    std::int64_t monotonicMs() const override { return m_monotonic; }
    QDateTime now() const override { return m_wallStart.addMSecs(m_monotonic - m_wallBase); }
    TimerId schedule(Millis delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward, firing every timer that falls due on the way.
    void advance(Millis by);
    // Sets the wall time (monotonic time does not move).
    void setNow(const QDateTime &wall);
    int pendingTimers() const { return static_cast<int>(m_timers.size()); }

private:
    struct Key {
        std::int64_t due;
        TimerId id;
        bool operator<(const Key &o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    std::int64_t m_monotonic = 0;
    std::int64_t m_wallBase = 0;
    QDateTime m_wallStart;
    TimerId m_nextId = 1;
    std::map<Key, std::function<void()>> m_timers;
};

// "After the next frame" seam: the window implementation waits for a rendered frame.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual void afterNextFrame(std::function<void()> fn) = 0;
};

// `co_await NextFrame {frames}` resumes after the end of the next UI frame; OperationCancelled
// when the clock goes first (its window closed), so the waiter unwinds instead of staying
// suspended for good.
struct NextFrame {
    FrameClock &clock;
    bool cancelled = false;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const;
};

// Fires the queued callbacks when frame() is called (tests) .
class FakeFrameClock final : public FrameClock {
public:
    void afterNextFrame(std::function<void()> fn) override { m_pending.push_back(std::move(fn)); }
    void frame();
    int pending() const { return static_cast<int>(m_pending.size()); }

private:
    std::vector<std::function<void()>> m_pending;
};

} // namespace orvanel
