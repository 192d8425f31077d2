#include "core/utils/host_resolver.h"

#include "core/utils/async.h"

#include <QHostInfo>

#include <coroutine>
#include <memory>
#include <optional>

namespace orvanel {

namespace {

// Resumed once, by the answer or by the time-out, whichever comes first.
struct LookupState {
    std::optional<HostLookupOutcome> outcome;
    std::coroutine_handle<> waiter;
    int lookupId = -1;
    Clock::TimerId timer = 0;

    void finish(HostLookupOutcome value)
    {
        if (outcome)
            return;
        outcome = value;
        if (auto h = std::exchange(waiter, {}))
            resumeLater(h);
    }
};

// Held by the time-out's callback: when the clock drops it without running it (the program
// ends), the answer may never come, so the wait ends as failed.
struct LookupTimeoutHold {
    std::shared_ptr<LookupState> state;
    ~LookupTimeoutHold() { state->finish(HostLookupOutcome::failed); }
};

struct LookupAwaiter {
    std::shared_ptr<LookupState> state;
    bool await_ready() const noexcept { return state->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    HostLookupOutcome await_resume() const noexcept { return *state->outcome; }
};

HostLookupOutcome outcomeOf(const QHostInfo &info)
{
    switch (info.error()) {
    case QHostInfo::NoError:
        return info.addresses().isEmpty() ? HostLookupOutcome::noAddresses : HostLookupOutcome::addresses;
    case QHostInfo::HostNotFound:
        return HostLookupOutcome::notFound;
    default:
        return HostLookupOutcome::failed;
    }
}

} // namespace

QCoro::Task<HostLookupOutcome> SystemHostResolver::lookup(QString host, Millis timeout)
{
    // Nothing of this object is read after the wait: the resolver may go first.
    Clock &clock = m_clock;
    auto state = std::make_shared<LookupState>();
    state->lookupId = QHostInfo::lookupHost(host, [state](const QHostInfo &info) { state->finish(outcomeOf(info)); });
    auto hold = std::make_shared<LookupTimeoutHold>(LookupTimeoutHold {state});
    state->timer = clock.schedule(timeout, [state, hold] {
        state->timer = 0;
        if (state->outcome)
            return;
        QHostInfo::abortHostLookup(state->lookupId);
        state->finish(HostLookupOutcome::timedOut);
    });
    // Named: g++ 12 destroys a co_await temporary twice when it does not suspend.
    LookupAwaiter awaiter {state};
    const HostLookupOutcome outcome = co_await awaiter;
    if (state->timer != 0)
        clock.cancel(state->timer);
    co_return outcome;
}

} // namespace orvanel
