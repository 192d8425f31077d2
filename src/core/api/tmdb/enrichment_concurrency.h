#pragma once

// The process-wide bound on TMDB enrichment jobs: at most two run at once, the others wait in
// arrival order. A freed slot passes straight to the oldest waiter, so a newcomer never takes
// it in between; a job that throws frees its slot too (the slot is released on unwinding).

#include "core/utils/async.h"

#include <functional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class EnrichmentConcurrency {
public:
    static constexpr int kSlots = 2;

    template<typename T> static QCoro::Task<T> run(std::function<QCoro::Task<T>()> job)
    {
        AsyncGate::Slot slot = co_await gate().acquire();
        auto task = job();
        co_return co_await std::move(task);
    }

    static int running() { return gate().running(); }
    static int waiting() { return gate().waiting(); }

private:
    static AsyncGate &gate();
};

} // namespace orvanel
