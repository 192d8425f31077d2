#include "core/utils/async.h"
#include "core/utils/cancellation.h"

#include "core/utils/timer_sweep.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <map>

namespace orvanel {

void resumeLater(std::coroutine_handle<> h)
{
    // A zero timer runs on the calling thread's own event loop (UI thread or a worker).
    QTimer::singleShot(0, [h] { h.resume(); });
}

namespace {

// Process-wide and never freed: waits of any thread register here, up to the process's end.
struct ClosingState {
    std::atomic<bool> closing = false;
    std::atomic<bool> abandoned = false;
    QMutex mutex;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void()>> wakes;
};

ClosingState &closingState()
{
    static auto *state = new ClosingState;
    return *state;
}

struct LiveTasks {
    std::atomic<int> count = 0;
    QMutex mutex;
    QHash<QString, int> contexts;
};

std::atomic<void (*)()> timerSweep = nullptr;

void sweepTimers()
{
    if (void (*sweep)() = timerSweep.load())
        sweep();
}

LiveTasks &liveTasks()
{
    static auto *tasks = new LiveTasks;
    return *tasks;
}

// Lives in a detached root's frame: counts the root from its start to its end.
class LiveTaskMark {
public:
    explicit LiveTaskMark(QString context) : m_context(std::move(context))
    {
        LiveTasks &tasks = liveTasks();
        ++tasks.count;
        const QMutexLocker lock(&tasks.mutex);
        ++tasks.contexts[m_context];
    }
    LiveTaskMark(const LiveTaskMark &) = delete;
    LiveTaskMark &operator=(const LiveTaskMark &) = delete;
    ~LiveTaskMark()
    {
        LiveTasks &tasks = liveTasks();
        --tasks.count;
        const QMutexLocker lock(&tasks.mutex);
        if (--tasks.contexts[m_context] <= 0)
            tasks.contexts.remove(m_context);
    }

private:
    QString m_context;
};

} // namespace

void setClosingTimerSweep(void (*sweep)())
{
    timerSweep = sweep;
}

void beginClosing()
{
    ClosingState &state = closingState();
    if (state.closing.exchange(true))
        return;
    std::vector<std::uint64_t> ids;
    {
        const QMutexLocker lock(&state.mutex);
        for (const auto &entry : state.wakes)
            ids.push_back(entry.first);
    }
    // One at a time, looked up again: a wake-up may withdraw others.
    for (const std::uint64_t id : ids) {
        std::function<void()> wake;
        {
            const QMutexLocker lock(&state.mutex);
            auto it = state.wakes.find(id);
            if (it == state.wakes.end())
                continue;
            wake = std::move(it->second);
            state.wakes.erase(it);
        }
        wake();
    }
    // Sleepers end cancelled; timers that would start more work never fire.
    sweepTimers();
}

bool isClosing()
{
    return closingState().closing.load();
}

void throwIfClosing()
{
    if (isClosing())
        throw OperationCancelled();
}

void endClosing()
{
    closingState().closing = false;
    closingState().abandoned = false;
}

ClosingWake::ClosingWake(std::function<void()> wake)
{
    ClosingState &state = closingState();
    {
        const QMutexLocker lock(&state.mutex);
        if (!state.closing) {
            m_id = state.nextId++;
            state.wakes.emplace(m_id, std::move(wake));
            return;
        }
    }
    wake();
}

ClosingWake &ClosingWake::operator=(ClosingWake &&o) noexcept
{
    if (this != &o) {
        withdraw();
        m_id = std::exchange(o.m_id, 0);
    }
    return *this;
}

void ClosingWake::withdraw()
{
    // Ids are never reused, so withdrawing twice does no harm.
    if (const std::uint64_t id = std::exchange(m_id, 0)) {
        ClosingState &state = closingState();
        const QMutexLocker lock(&state.mutex);
        state.wakes.erase(id);
    }
}

int liveDetachedTasks()
{
    return liveTasks().count.load();
}

QStringList liveDetachedContexts()
{
    LiveTasks &tasks = liveTasks();
    const QMutexLocker lock(&tasks.mutex);
    QStringList out;
    for (auto it = tasks.contexts.cbegin(); it != tasks.contexts.cend(); ++it)
        out << (it.value() > 1 ? QStringLiteral("%1 x%2").arg(it.key()).arg(it.value()) : it.key());
    out.sort();
    return out;
}

bool settleDetachedTasks(std::chrono::milliseconds bound)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Wakes the wait below now and then, so the bound is kept when nothing else comes.
    QTimer tick;
    tick.start(5);
    for (;;) {
        // Timers started by the unwinding work never fire either.
        sweepTimers();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (liveDetachedTasks() == 0)
            return true;
        if (elapsed.elapsed() >= bound.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void abandonSuspendedWork()
{
    closingState().abandoned = true;
}

void finishSuspendedWork()
{
    // What is left holds objects that are gone: it must never resume.
    if (closingState().abandoned)
        return;
    // Worker results reach their waiters through the queue.
    QThreadPool::globalInstance()->waitForDone(2000);
    // Bounded: work that keeps queueing more (a repeating timer) must not keep the program alive.
    for (int turn = 0; turn < 20; ++turn) {
        sweepTimers();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

namespace {
struct YieldAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { resumeLater(h); }
    void await_resume() const { throwIfClosing(); }
};
} // namespace

QCoro::Task<> yieldToEventLoop()
{
    co_await YieldAwaiter {};
}

bool AsyncMutex::LockAwaiter::await_ready() noexcept
{
    if (mutex.m_locked)
        return false;
    mutex.m_locked = true;
    return true;
}

AsyncMutex::Guard AsyncMutex::LockAwaiter::await_resume()
{
    Guard guard(&mutex);
    if (waited && isClosing())
        throw OperationCancelled(); // the guard passes the lock on
    return guard;
}

void AsyncMutex::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // Hand the lock over without releasing it, so nobody can barge in before the waiter runs.
    auto next = m_waiters.front();
    m_waiters.pop_front();
    resumeLater(next);
}

bool AsyncGate::AcquireAwaiter::await_ready() noexcept
{
    if (gate.m_running < gate.m_slots && gate.m_priority.empty() && gate.m_waiters.empty()) {
        ++gate.m_running;
        return true;
    }
    return false;
}

void AsyncGate::AcquireAwaiter::await_suspend(std::coroutine_handle<> h)
{
    waited = true;
    (priority ? gate.m_priority : gate.m_waiters).push_back(h);
}

AsyncGate::Slot AsyncGate::AcquireAwaiter::await_resume()
{
    Slot slot(&gate);
    if (waited && isClosing())
        throw OperationCancelled(); // the slot passes on
    return slot;
}

void AsyncGate::releaseSlot()
{
    auto &queue = m_priority.empty() ? m_waiters : m_priority;
    if (queue.empty()) {
        --m_running;
        return;
    }
    // The slot passes to the next waiter; the running count stays.
    auto next = queue.front();
    queue.pop_front();
    resumeLater(next);
}

struct CancelToken::State {
    bool cancelled = false;
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> callbacks;
};

CancelToken::CancelToken() : m_state(std::make_shared<State>()) { }

void CancelToken::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto &[id, fn] : callbacks)
        fn();
}

bool CancelToken::isCancelled() const
{
    return m_state->cancelled;
}

void CancelToken::throwIfCancelled() const
{
    if (m_state->cancelled)
        throw OperationCancelled();
}

int CancelToken::onCancel(std::function<void()> fn) const
{
    if (m_state->cancelled) {
        fn();
        return 0;
    }
    const int id = m_state->nextId++;
    m_state->callbacks.emplace_back(id, std::move(fn));
    return id;
}

void CancelToken::disconnect(int id) const
{
    std::erase_if(m_state->callbacks, [id](const auto &entry) { return entry.first == id; });
}

namespace {
UnhandledTaskErrorHandler &unhandledHandler()
{
    static UnhandledTaskErrorHandler handler;
    return handler;
}

QCoro::Task<> detachedRoot(QCoro::Task<> task, QString context)
{
    const LiveTaskMark live(context);
    try {
        co_await std::move(task);
    } catch (const OperationCancelled &) {
        // Cancelled work is not a failure.
    } catch (...) {
        if (auto &handler = unhandledHandler())
            handler(std::current_exception(), context);
        else
            qWarning().noquote() << "Unhandled error in" << context;
    }
}
} // namespace

void runDetached(QCoro::Task<> task, QString context)
{
    // The root coroutine outlives its dropped Task handle and destroys itself when done.
    detachedRoot(std::move(task), std::move(context));
}

void setUnhandledTaskErrorHandler(UnhandledTaskErrorHandler handler)
{
    unhandledHandler() = std::move(handler);
}

bool isOperationCancelled(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OperationCancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString exceptionText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace orvanel
