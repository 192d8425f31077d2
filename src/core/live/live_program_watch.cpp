/*
 * Keeps one channel's programme summary up to date by following two signals. bind drops the old
 * connections, follows the EPG setting and, if that is on, the channel's guide, then recomputes; a
 * change of setting binds again, while a change of guide only recomputes. Each recompute ends by
 * calling the owner's callback, even if the summary came out the same.
 */
#include "core/live/live_program_watch.h"

#include "core/live/live_epg_provider.h"
#include "core/preferences/preference_notifiers.h"

namespace orvanel {

LiveProgramWatch::LiveProgramWatch(QObject *context, std::function<Scope *()> scope, std::function<void()> changed)
    : m_context(context), m_scope(std::move(scope)), m_changed(std::move(changed))
{
}

LiveProgramWatch::~LiveProgramWatch()
{
    // The connections belong to the context object and their lambdas capture this, so they must be
    // cut before the watch goes away.
    disconnectAll();
}

bool LiveProgramWatch::setStreamId(qint64 streamId)
{
    if (m_streamId == streamId)
        return false;
    m_streamId = streamId;
    bind();
    return true;
}

bool LiveProgramWatch::setCurrentProgram(const QString &text)
{
    if (m_currentProgram == text)
        return false;
    m_currentProgram = text;
    recompute();
    return true;
}

void LiveProgramWatch::disconnectAll()
{
    for (const auto &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void LiveProgramWatch::bind()
{
    disconnectAll();
    m_guide = nullptr;
    // Without a scope or a positive stream id nothing is followed, and the recompute below falls
    // back to the catalog text.
    if (Scope *scope = m_scope(); scope && m_streamId > 0) {
        EpgVisibleForLiveNotifier *visible = epgVisibleForLiveProvider(*scope);
        m_connections.append(QObject::connect(visible, &StateNotifier::changed, m_context, [this] { bind(); }));
        // With the setting off the guide is not even looked at.
        if (visible->state()) {
            ShortEpgProvider *guide = shortEpgForStreamProvider(*scope, m_streamId);
            m_guide = guide;
            m_connections.append(QObject::connect(guide, &ProviderBase::changed, m_context, [this] { recompute(); }));
        }
    }
    recompute();
}

void LiveProgramWatch::recompute()
{
    std::optional<QList<ShortEpgListing>> listings;
    auto *guide = static_cast<ShortEpgProvider *>(m_guide.data());
    m_guideLoading = guide && guide->isLoading();
    // A guide that is loading or has failed leaves the listings unset, even if it still holds an
    // older value.
    if (guide && !guide->isLoading() && !guide->hasError() && guide->hasValue())
        listings = *guide->value();
    Scope *scope = m_scope();
    // The clock that drives the guide's expiry timers is used here too, so progress and expiry
    // agree on the time.
    const Clock &clock = scope ? liveEpgRequestsProvider(*scope)->clock() : Clock::system();
    m_summary = summarizeLivePrograms(listings, m_currentProgram, clock.now());
    m_changed();
}

} // namespace orvanel
