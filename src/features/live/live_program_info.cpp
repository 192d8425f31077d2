#include "features/live/live_program_info.h"

#include "core/live/live_epg_provider.h"
#include "core/live/live_program_summary.h"
#include "core/preferences/preference_notifiers.h"
#include "features/live/live_screen_model.h"

namespace orvanel {

void LiveProgramInfo::setServices(LiveServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    bind();
    Q_EMIT inputsChanged();
}

void LiveProgramInfo::setStreamId(qint64 streamId)
{
    if (m_streamId == streamId)
        return;
    m_streamId = streamId;
    bind();
    Q_EMIT inputsChanged();
}

void LiveProgramInfo::setCurrentProgram(const QString &text)
{
    if (m_currentProgram == text)
        return;
    m_currentProgram = text;
    recompute();
    Q_EMIT inputsChanged();
}

void LiveProgramInfo::bind()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_guide = nullptr;
    if (m_services && m_streamId > 0) {
        Scope &scope = m_services->scope();
        EpgVisibleForLiveNotifier *visible = epgVisibleForLiveProvider(scope);
        m_connections.append(connect(visible, &StateNotifier::changed, this, &LiveProgramInfo::bind));
        // With the setting off the guide is not even looked at.
        if (visible->state()) {
            ShortEpgProvider *guide = shortEpgForStreamProvider(scope, m_streamId);
            m_guide = guide;
            m_connections.append(connect(guide, &ProviderBase::changed, this, &LiveProgramInfo::recompute));
        }
    }
    recompute();
}

void LiveProgramInfo::recompute()
{
    std::optional<QList<ShortEpgListing>> listings;
    if (auto *guide = static_cast<ShortEpgProvider *>(m_guide.data());
        guide && !guide->isLoading() && !guide->hasError() && guide->hasValue())
        listings = *guide->value();
    const Clock &clock = m_services ? liveEpgRequestsProvider(m_services->scope())->clock() : Clock::system();
    const LiveProgramSummary summary = summarizeLivePrograms(listings, m_currentProgram, clock.now());
    m_lineText = summary.lineText;
    m_lineFromGuide = summary.lineFromGuide;
    m_noGuideData = summary.noGuideData;
    m_nowTitle = summary.nowTitle;
    m_nowTime = summary.nowTime;
    m_nowProgress = summary.nowProgress;
    m_hasNext = summary.hasNext;
    m_nextTitle = summary.nextTitle;
    m_nextTime = summary.nextTime;
    Q_EMIT changed();
}

} // namespace orvanel
