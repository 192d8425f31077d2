/*
 * Holds the start time, resume position and duration of one interruption at a time. While it is
 * active, begin does nothing and retarget changes just the resume position; clear returns to the
 * empty state. These calls go through publish, which stores the state before it signals.
 */
#include "features/player/state/vod_interruption.h"

#include "core/utils/provider.h"

#include <utility>

namespace orvanel {

VodInterruptionNotifier::VodInterruptionNotifier(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) { }

void VodInterruptionNotifier::begin(qint64 durationMs, qint64 resumeMs)
{
    if (m_state.active)
        return;
    publish(VodInterruption {true, m_clock.now(), resumeMs, durationMs});
}

void VodInterruptionNotifier::retarget(qint64 resumeMs)
{
    if (!m_state.active)
        return;
    VodInterruption next = m_state;
    next.resumeMs = resumeMs;
    publish(std::move(next));
}

void VodInterruptionNotifier::clear()
{
    if (m_state.active)
        publish(VodInterruption {});
}

void VodInterruptionNotifier::publish(VodInterruption state)
{
    // An equal state stays silent, as when retarget gets the position already held.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

VodInterruptionNotifier *vodInterruptionProvider(Scope &scope, Clock &clock)
{
    return scope.get<VodInterruptionNotifier>(
        vodInterruptionProviderKey, [&clock](Scope &) { return new VodInterruptionNotifier(clock); });
}

} // namespace orvanel
