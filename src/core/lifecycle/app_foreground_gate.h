#pragma once

// Lets long background work (catalog downloads, health probes) wait while the application
// is in the background, and repeat a step that failed because the application went there.
// The process's gate is created switched off, so it lets everything through at once.

#include "core/utils/async.h"

#include <QtGlobal>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AppForegroundGate {
public:
    explicit AppForegroundGate(bool enabled = false) : m_enabled(enabled) { }
    AppForegroundGate(const AppForegroundGate &) = delete;
    AppForegroundGate &operator=(const AppForegroundGate &) = delete;

    bool enabled() const { return m_enabled; }
    bool isForeground() const { return m_isForeground; }
    // Counts the moves to the background.
    int backgroundGeneration() const { return m_backgroundGeneration; }

    // Called by the application lifecycle handler. Both do nothing while the gate is off.
    void onBackground();
    void onForeground();

    // Completes when the application is in the foreground (at once when it is, or when the
    // gate is off). Every caller waits on the one shared waiter and resumes in the order it
    // started waiting. OperationCancelled when the application closes meanwhile.
    QCoro::Task<> waitUntilForeground();

private:
    // A one-shot completion shared by every caller waiting for the same return.
    struct Waiter {
        bool completed = false;
        std::vector<std::coroutine_handle<>> handles;
        ClosingWake closing;
        void complete();
    };
    struct WaiterAwaiter {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->completed; }
        void await_suspend(std::coroutine_handle<> h) { waiter->handles.push_back(h); }
        void await_resume() const noexcept { }
    };

    bool m_enabled;
    bool m_isForeground = true;
    int m_backgroundGeneration = 0;
    std::shared_ptr<Waiter> m_waiter;
};

// The one gate of the process (switched off).
AppForegroundGate &appForegroundGateProvider();

namespace detail {
template<typename> struct TaskValue;
template<typename T> struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
} // namespace detail

// Runs `action` (a callable returning QCoro::Task<T>) under `gate` (may be null) and returns
// its result. With the gate on, the action starts once the application is in the foreground;
// when it fails after the application went to the background meanwhile, it runs once more
// after the return, and that second outcome is final.
template<typename Action> auto runWhileForeground(AppForegroundGate *gate, Action action) -> decltype(action())
{
    using Task = decltype(action());
    using T = typename detail::TaskValue<Task>::type;
    if (!gate || !gate->enabled()) {
        if constexpr (std::is_void_v<T>) {
            co_await action();
            co_return;
        } else {
            co_return co_await action();
        }
    }

    co_await gate->waitUntilForeground();
    const int generation = gate->backgroundGeneration();
    std::exception_ptr failure;
    try {
        auto first = action();
        if constexpr (std::is_void_v<T>) {
            co_await std::move(first);
            co_return;
        } else {
            co_return co_await std::move(first);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation == gate->backgroundGeneration() && gate->isForeground())
        std::rethrow_exception(failure);

    co_await gate->waitUntilForeground();
    if constexpr (std::is_void_v<T>) {
        co_await action();
    } else {
        co_return co_await action();
    }
}

} // namespace orvanel
