/*
 * Each check logs its time, then waits if `hold` is set, and takes its answer only afterwards, so
 * answers added meanwhile still count.
 */
#include "scripted_probe.h"

#include "core/utils/async.h"

#include <utility>

namespace orvanel::testing {

QCoro::Task<StreamConnectivityStatus> ScriptedProbe::_checkStreamConnectivity(QString)
{
    calledAt.append(clock ? clock->monotonicMs() : 0);
    if (hold)
        co_await Hold {this};
    co_return answers.isEmpty() ? fallback : answers.takeFirst();
}

void ScriptedProbe::release()
{
    hold = false;
    if (auto waiting = std::exchange(m_waiting, {}))
        resumeLater(waiting);
}

} // namespace orvanel::testing
