#include "cast_notifier_player_link.h"

#include "core/cast/cast_notifier.h"

namespace orvanel {

CastNotifierPlayerLink::CastNotifierPlayerLink(CastNotifier &notifier, QObject *parent)
    : PlayerCastLink(parent), m_notifier(&notifier)
{
    connect(&notifier, &CastNotifier::changed, this, &PlayerCastLink::castStateChanged);
}

PlayerCastState CastNotifierPlayerLink::castState() const
{
    if (!m_notifier)
        return {};
    const CastState &state = m_notifier->state();
    PlayerCastState out;
    out.connecting = state.connecting;
    out.casting = state.casting;
    out.castPlaying = state.castPlaying;
    if (state.connectedDevice)
        out.deviceName = state.connectedDevice->name;
    return out;
}

bool CastNotifierPlayerLink::recastInProgress() const
{
    return m_notifier && m_notifier->recastInProgress();
}

QCoro::Task<> CastNotifierPlayerLink::disconnectDevice()
{
    if (QPointer<CastNotifier> notifier = m_notifier)
        co_await notifier->disconnect();
}

void CastNotifierPlayerLink::togglePlayPause()
{
    if (m_notifier)
        m_notifier->togglePlayPause();
}

void CastNotifierPlayerLink::skipForward()
{
    if (m_notifier)
        m_notifier->skipForward();
}

void CastNotifierPlayerLink::skipBackward()
{
    if (m_notifier)
        m_notifier->skipBackward();
}

} // namespace orvanel
