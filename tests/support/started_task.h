#pragma once

// Starts a coroutine without waiting for it, so a test can move a fake clock and serve
// loopback peers while it runs, then look at how it ended.

#include "test_support.h"

#include <memory>

namespace orvanel::testing {

template<typename T> class StartedTask {
public:
    explicit StartedTask(QCoro::Task<T> task) : m_result(std::make_shared<TaskResult<T>>())
    {
        collect(std::move(task), m_result);
    }
    bool finished() const { return m_result->finished; }
    const TaskResult<T> &result() const { return *m_result; }

private:
    static QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<TaskResult<T>> result)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result->value = true;
            } else {
                result->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            result->error = std::current_exception();
        }
        result->finished = true;
    }

    std::shared_ptr<TaskResult<T>> m_result;
};

} // namespace orvanel::testing
