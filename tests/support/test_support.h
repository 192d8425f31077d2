#pragma once

#include "core/utils/errors.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <exception>
#include <optional>
#include <type_traits>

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
template<typename T> QCoro::Task<> drive(QCoro::Task<T> task, TaskResult<T> &result, QEventLoop &loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result.value = true;
        } else {
            result.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        result.error = std::current_exception();
    }
    result.finished = true;
    loop.quit();
}
} // namespace detail

// Runs a coroutine inside an event loop until it finishes or `timeoutMs` passes.
template<typename T> TaskResult<T> runTask(QCoro::Task<T> task, int timeoutMs = 5000)
{
    TaskResult<T> result;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    detail::drive(std::move(task), result, loop);
    if (!result.finished)
        loop.exec();
    return result;
}

} // namespace orvanel::testing
