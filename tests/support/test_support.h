#pragma once

#include "core/utils/errors.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace orvanel::testing {

template<typename T> struct TaskResult {
    bool finished = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;

    bool ok() const { return finished && !error; }
    QString errorText() const { return error ? exceptionText(error) : QString(); }
    // Rethrows the stored error as its own type, for QVERIFY_THROWS_EXCEPTION-style checks.
    void rethrow() const
    {
        if (error)
            std::rethrow_exception(error);
    }
};

namespace detail {
// Shared with the driving coroutine, so a task that finishes after runTask gave up on it
// writes into live memory and quits no loop that is gone.
template<typename T> struct RunState {
    TaskResult<T> result;
    QEventLoop *loop = nullptr;
};

template<typename T> QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<RunState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->result.value = true;
        } else {
            state->result.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->result.error = std::current_exception();
    }
    state->result.finished = true;
    if (state->loop)
        state->loop->quit();
}
} // namespace detail

// Runs a coroutine inside an event loop until it finishes or `timeoutMs` passes.
template<typename T> TaskResult<T> runTask(QCoro::Task<T> task, int timeoutMs = 5000)
{
    auto state = std::make_shared<detail::RunState<T>>();
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    state->loop = &loop;
    detail::drive(std::move(task), state);
    if (!state->result.finished)
        loop.exec();
    state->loop = nullptr;
    return std::move(state->result);
}

} // namespace orvanel::testing
