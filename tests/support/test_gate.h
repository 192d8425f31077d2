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
    bool isOpen() const { return m_state->open; }
    void open()
    {
        m_state->open = true;
        for (auto h : std::exchange(m_state->waiters, {}))
            resumeLater(h);
    }
    // Completes at once for no gate or an open one; a gate destroyed closed never lets go.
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
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        State &state;
        bool await_ready() const noexcept { return state.open; }
        void await_suspend(std::coroutine_handle<> h) { state.waiters.push_back(h); }
        void await_resume() const noexcept { }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace orvanel::testing
