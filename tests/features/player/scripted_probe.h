#pragma once

// The recovery's connectivity probe, scripted: answers the statuses in turn (then `fallback`),
// and can hold an answer until released.

#include "core/utils/clock.h"
#include "features/player/stream_connectivity.h"

#include <QList>

#include <coroutine>
#include <cstdint>

namespace orvanel::testing {

class ScriptedProbe final : public StreamConnectivityProbe {
public:
    QList<StreamConnectivityStatus> answers;
    StreamConnectivityStatus fallback = StreamConnectivityStatus::online;
    // When each check was asked for, on `clock` (0 without one).
    QList<std::int64_t> calledAt;
    Clock *clock = nullptr;
    bool hold = false;

    QCoro::Task<StreamConnectivityStatus> _checkStreamConnectivity(QString url) override;
    int calls() const { return static_cast<int>(calledAt.size()); }
    bool holding() const { return static_cast<bool>(m_waiting); }
    void release();

private:
    struct Hold {
        ScriptedProbe *owner;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { owner->m_waiting = h; }
        void await_resume() const noexcept { }
    };
    std::coroutine_handle<> m_waiting;
};

} // namespace orvanel::testing
