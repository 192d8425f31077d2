#include "features/player/trays/live_tray_program_info.h"

#include "core/live/live_epg_provider.h"
#include "core/preferences/preference_notifiers.h"
#include "features/player/player_screen_services.h"

namespace orvanel {

void LiveTrayProgramInfo::setServices(PlayerScreenServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    bind();
    Q_EMIT inputsChanged();
}

void LiveTrayProgramInfo::setStreamId(qint64 streamId)
{
    if (m_streamId == streamId)
        return;
    m_streamId = streamId;
    bind();
    Q_EMIT inputsChanged();
}

void LiveTrayProgramInfo::setCurrentProgram(const QString &text)
{
    if (m_currentProgram == text)
        return;
    m_currentProgram = text;
    recompute();
    Q_EMIT inputsChanged();
}

void LiveTrayProgramInfo::bind()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_guide = nullptr;
    if (m_services && m_streamId > 0) {
        Scope &scope = m_services->scope();
        EpgVisibleForLiveNotifier *visible = epgVisibleForLiveProvider(scope);
        m_connections.append(connect(visible, &StateNotifier::changed, this, &LiveTrayProgramInfo::bind));
        // With the setting off no guide is asked for.
        if (visible->state()) {
            ShortEpgProvider *guide = shortEpgForStreamProvider(scope, m_streamId);
            m_guide = guide;
            m_connections.append(connect(guide, &ProviderBase::changed, this, &LiveTrayProgramInfo::recompute));
        }
    }
    recompute();
}

void LiveTrayProgramInfo::recompute()
{
    std::optional<QList<ShortEpgListing>> listings;
    auto *guide = static_cast<ShortEpgProvider *>(m_guide.data());
    m_guideLoading = guide && guide->isLoading();
    if (guide && !guide->isLoading() && !guide->hasError() && guide->hasValue())
        listings = *guide->value();
    const Clock &clock = m_services ? liveEpgRequestsProvider(m_services->scope())->clock() : Clock::system();
    m_summary = summarizeLivePrograms(listings, m_currentProgram, clock.now());
    Q_EMIT changed();
}

} // namespace orvanel
