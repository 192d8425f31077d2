#include "features/live/live_program_info.h"

#include "core/live/epg_time.h"
#include "core/live/live_epg_provider.h"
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
    QList<ShortEpgListing> listings;
    if (auto *guide = static_cast<ShortEpgProvider *>(m_guide.data());
        guide && !guide->isLoading() && !guide->hasError() && guide->hasValue())
        listings = *guide->value();
    const QString fallback = m_currentProgram.trimmed();

    m_hasNext = false;
    m_nextTitle.clear();
    m_nextTime.clear();
    m_nowTime.clear();
    m_nowProgress = -1;
    if (!listings.isEmpty()) {
        const ShortEpgListing &now = listings.first();
        m_lineText = now.title;
        m_lineFromGuide = true;
        m_noGuideData = false;
        m_nowTitle = now.title;
        m_nowTime = programTimeLabel(now.start, now.end);
        const Clock &clock = m_services ? liveEpgRequestsProvider(m_services->scope())->clock() : Clock::system();
        if (const auto progress = programProgress(now.start, now.end, clock.now()))
            m_nowProgress = std::clamp(*progress, 0.0, 1.0);
        if (listings.size() > 1 && !listings.at(1).title.trimmed().isEmpty()) {
            const ShortEpgListing &next = listings.at(1);
            m_hasNext = true;
            m_nextTitle = next.title;
            m_nextTime = programTimeLabel(next.start, next.end);
        }
    } else {
        m_lineText = fallback;
        m_lineFromGuide = false;
        m_noGuideData = fallback.isEmpty();
        m_nowTitle = fallback;
    }
    Q_EMIT changed();
}

} // namespace orvanel
