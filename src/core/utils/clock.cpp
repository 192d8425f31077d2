#include "core/utils/clock.h"

#include "core/utils/async.h"
#include "core/utils/timer_sweep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace orvanel {

namespace {

class SystemClock final : public Clock {
public:
    SystemClock()
    {
        m_elapsed.start();
        setClosingTimerSweep(&cancelSystemTimers);
    }

    std::int64_t monotonicMs() const override { return m_elapsed.elapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }

    TimerId schedule(Millis delay, std::function<void()> fn) override
    {
        const TimerId id = m_nextId++;
        // On the UI thread a pending timer belongs to the application, so one still waiting
        // when the application ends goes with it instead of outliving everything.
        QCoreApplication *app = QCoreApplication::instance();
        auto *timer = new QTimer(app && app->thread() == QThread::currentThread() ? app : nullptr);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
            m_timers.remove(id);
            timer->deleteLater();
            fn();
        });
        m_timers.insert(id, timer);
        timer->start(delay);
        return id;
    }

    void cancel(TimerId id) override
    {
        if (QPointer<QTimer> timer = m_timers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

    void cancelAll()
    {
        // Only this thread's: a worker's timers are stopped by their own thread.
        const QList<TimerId> ids = m_timers.keys();
        for (TimerId id : ids) {
            const QPointer<QTimer> timer = m_timers.value(id);
            if (!timer || timer->thread() == QThread::currentThread())
                cancel(id);
        }
    }

private:
    QElapsedTimer m_elapsed;
    TimerId m_nextId = 1;
    QHash<TimerId, QPointer<QTimer>> m_timers;
};

// Wakes a waiter once: from its timer or frame, or, when the callback goes without running (its
// clock was destroyed), with OperationCancelled on a later turn of the loop, so the waiter never
// stays suspended for good.
// The application's close cancels the wait the same way: a frame may never come again once
// the window is hidden, and a fake clock's time may never move.
class SleepWake {
public:
    SleepWake(std::coroutine_handle<> h, bool *cancelled) : m_waiter(h), m_cancelled(cancelled)
    {
        m_closing = ClosingWake([this] { cancel(); });
    }
    SleepWake(const SleepWake &) = delete;
    SleepWake &operator=(const SleepWake &) = delete;
    ~SleepWake() { cancel(); }
    void fire()
    {
        m_closing.withdraw();
        if (auto h = std::exchange(m_waiter, {}))
            h.resume();
    }

private:
    void cancel()
    {
        if (auto h = std::exchange(m_waiter, {})) {
            *m_cancelled = true;
            resumeLater(h);
        }
    }

    std::coroutine_handle<> m_waiter;
    bool *m_cancelled;
    ClosingWake m_closing;
};

struct SleepAwaiter {
    Clock &clock;
    Millis delay;
    bool cancelled = false;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        auto wake = std::make_shared<SleepWake>(h, &cancelled);
        clock.schedule(delay, [wake] { wake->fire(); });
    }
    void await_resume() const
    {
        if (cancelled)
            throw OperationCancelled();
        throwIfClosing();
    }
};

SystemClock &systemClock()
{
    // One per process, used from the UI thread.
    static SystemClock clock;
    return clock;
}

} // namespace

Clock &Clock::system()
{
    return systemClock();
}

void cancelSystemTimers()
{
    systemClock().cancelAll();
}

void NextFrame::await_suspend(std::coroutine_handle<> h)
{
    auto wake = std::make_shared<SleepWake>(h, &cancelled);
    clock.afterNextFrame([wake] { wake->fire(); });
}

void NextFrame::await_resume() const
{
    if (cancelled)
        throw OperationCancelled();
    throwIfClosing();
}

QCoro::Task<> sleepFor(Clock &clock, Millis delay)
{
    co_await SleepAwaiter {clock, delay};
}

void ClockTimer::start(Millis delay, std::function<void()> fn, bool repeating)
{
    stop();
    m_delay = delay;
    m_repeating = repeating;
    m_fn = std::make_shared<std::function<void()>>(std::move(fn));
    arm();
}

void ClockTimer::restart()
{
    stop();
    if (m_fn)
        arm();
}

void ClockTimer::stop()
{
    if (m_id != 0) {
        m_clock->cancel(m_id);
        m_id = 0;
    }
}

void ClockTimer::arm()
{
    std::weak_ptr<std::function<void()>> weak = m_fn;
    m_id = m_clock->schedule(m_delay, [this, weak] {
        auto fn = weak.lock();
        if (!fn)
            return;
        m_id = 0;
        if (m_repeating)
            arm();
        // Keep the callback alive even if it restarts or destroys the timer.
        auto keep = fn;
        (*keep)();
    });
}

FakeClock::FakeClock(QDateTime start) : m_wallStart(std::move(start)) { }

Clock::TimerId FakeClock::schedule(Millis delay, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    m_timers.emplace(Key {m_monotonic + std::max<std::int64_t>(0, delay.count()), id}, std::move(fn));
    return id;
}

void FakeClock::cancel(TimerId id)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->first.id == id) {
            m_timers.erase(it);
            return;
        }
    }
}

void FakeClock::advance(Millis by)
{
    const std::int64_t target = m_monotonic + by.count();
    while (!m_timers.empty() && m_timers.begin()->first.due <= target) {
        auto node = m_timers.extract(m_timers.begin());
        m_monotonic = node.key().due;
        node.mapped()();
    }
    m_monotonic = target;
}

void FakeClock::setNow(const QDateTime &wall)
{
    m_wallStart = wall;
    m_wallBase = m_monotonic;
}

void FakeFrameClock::frame()
{
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto &fn : pending)
        fn();
}

} // namespace orvanel
