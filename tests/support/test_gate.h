#pragma once

// A gate a test opens by hand: every coroutine waiting on it goes on once it opens, so a fake
// service can hold its answer until the test has looked at the state in between.

#include "core/utils/async.h"

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace orvanel::testing {

class TestGate {
public:
    TestGate() = default;
    TestGate(const TestGate &) = delete;
    TestGate &operator=(const TestGate &) = delete;
    // A gate destroyed closed never opens: its waiters end with OperationCancelled (on a later
    // turn of the loop), so no frame is left suspended when the test is over.
    ~TestGate()
    {
        m_state->destroyed = true;
        for (auto h : std::exchange(m_state->waiters, {}))
            resumeLater(h);
    }

    bool isOpen() const { return m_state->open; }
    void open()
    {
        m_state->open = true;
        for (auto h : std::exchange(m_state->waiters, {}))
            resumeLater(h);
    }
    // Completes at once for no gate or an open one.
    static QCoro::Task<> wait(TestGate *gate)
    {
        if (!gate)
            co_return;
        std::shared_ptr<State> state = gate->m_state;
        co_await Awaiter {*state};
    }

private:
    struct State {
        bool open = false;
        bool destroyed = false;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        State &state;
        bool await_ready() const noexcept { return state.open || state.destroyed; }
        void await_suspend(std::coroutine_handle<> h) { state.waiters.push_back(h); }
        void await_resume() const
        {
            if (!state.open)
                throw OperationCancelled();
        }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace orvanel::testing
