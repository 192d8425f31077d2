#include "core/utils/async.h"

#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

namespace orvanel {

void resumeLater(std::coroutine_handle<> h)
{
    // A zero timer runs on the calling thread's own event loop (UI thread or a worker).
    QTimer::singleShot(0, [h] { h.resume(); });
}

void finishSuspendedWork()
{
    // Worker results reach their waiters through the queue.
    QThreadPool::globalInstance()->waitForDone(2000);
    // Bounded: work that keeps queueing more (a repeating timer) must not keep the program alive.
    for (int turn = 0; turn < 20; ++turn) {
        cancelSystemTimers();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

namespace {
struct YieldAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { resumeLater(h); }
    void await_resume() const noexcept { }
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
    (priority ? gate.m_priority : gate.m_waiters).push_back(h);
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
