/*
 * Turns the player model, its engine and the series queue into the values the on-demand bar
 * displays, and turns the bar's gestures into seeks and episode changes. setModel subscribes to
 * the model, and attachEngine then follows whichever engine the model holds. Almost everything is
 * computed on read, so the single changed signal tells the bar to read it all again. Only the drag
 * is stored here, and while it lasts it overrides the played position.
 */
#include "vod_bottom_bar_state.h"

#include "core/media/history/watch_history_notifier.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_model.h"
#include "features/player/state/vod_interruption.h"
#include "shared/player/series_playback_queue.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

qint64 toMs(PlaybackMicros micros)
{
    // duration_cast truncates towards zero, so 1999 microseconds become 1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(micros).count();
}

} // namespace

QString formatVodTime(qint64 ms)
{
    if (ms < 0)
        return QStringLiteral("0:00");
    // Partial seconds are dropped: 59,999 ms gives "00:59". For 3,725,000 ms the total is 3725 s,
    // which splits into 1 h, 2 min and 5 s and gives "1:02:05".
    const qint64 totalSeconds = ms / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = (totalSeconds / 60) % 60;
    const qint64 seconds = totalSeconds % 60;
    const QString mmss
        = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + mmss : mmss;
}

double vodTimelineVisualFraction(double sliderFraction, qint64 durationMs)
{
    if (durationMs < 1)
        return 0;
    const double fraction = std::clamp(sliderFraction, 0.0, 1.0);
    // A sliver at the start, so the pill reads as a timeline before much has played.
    return fraction < 0.012 ? 0.018 : fraction;
}

VodBottomBarState::VodBottomBarState(QObject *parent) : QObject(parent) { }

void VodBottomBarState::setModel(PlayerScreenModel *model)
{
    if (model == m_model)
        return;
    // The null signal and slot act as wildcards, dropping all the old model's connections to this
    // object at once.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &PlayerScreenModel::playerStateChanged, this, &VodBottomBarState::attachEngine);
        connect(m_model, &PlayerScreenModel::castChanged, this, &VodBottomBarState::changed);
        connect(m_model, &PlayerScreenModel::traysChanged, this, &VodBottomBarState::changed);
        connect(m_model, &PlayerScreenModel::argsChanged, this, &VodBottomBarState::changed);
    }
    Q_EMIT modelChanged();
    // Runs for a null model too, which releases the previous engine and its ticker.
    attachEngine();
}

void VodBottomBarState::attachEngine()
{
    PlaybackEngine *engine = m_model ? m_model->engine() : nullptr;
    // The state can change while the engine stays, for example its type or poster, so the bar is
    // refreshed but a drag in progress and the ticker are kept.
    if (engine == m_engine) {
        Q_EMIT changed();
        return;
    }
    for (QMetaObject::Connection &connection : m_engineConnections)
        disconnect(connection);
    m_ticker.reset();
    m_engine = engine;
    m_scrubbing = false;
    m_scrubFraction = 0;
    if (engine) {
        m_ticker = std::make_unique<ClockTimer>(m_model->timerClock());
        m_engineConnections[0] = connect(engine, &PlaybackEngine::durationChanged, this, &VodBottomBarState::changed);
        m_engineConnections[1] = connect(engine, &PlaybackEngine::positionChanged, this, &VodBottomBarState::changed);
        m_engineConnections[2] = connect(engine, &PlaybackEngine::playingChanged, this, &VodBottomBarState::syncTick);
        // Seeds the ticker from the current state, since playingChanged reports only later
        // changes. syncTick also emits changed, hence the return.
        syncTick(engine->playing());
        return;
    }
    Q_EMIT changed();
}

void VodBottomBarState::syncTick(bool playing)
{
    if (!m_ticker)
        return;
    // Stopped in both cases, so a paused engine leaves no tick running. The QPointer in the
    // callback guards against this object being gone when it fires.
    m_ticker->stop();
    if (playing) {
        QPointer<VodBottomBarState> self(this);
        m_ticker->start(
            kTick,
            [self] {
                if (self)
                    Q_EMIT self->changed();
            },
            true);
    }
    Q_EMIT changed();
}

qint64 VodBottomBarState::durationMs() const
{
    if (!m_model)
        return 0;
    const qint64 engineDuration = m_engine ? toMs(m_engine->duration()) : 0;
    // Casting is tested before an interruption, here and in rawPositionMs, so position and
    // duration come from the same source. A receiver that reports no duration falls back to the
    // engine's.
    if (m_model->casting()) {
        const PlayerCastState cast = m_model->castLink()->castState();
        return cast.castDurationMs.value_or(engineDuration);
    }
    if (const VodInterruptionNotifier *interruption = m_model->interruptionNotifier();
        interruption && interruption->state().active)
        return interruption->state().durationMs >= 1 ? interruption->state().durationMs : engineDuration;
    return engineDuration;
}

qint64 VodBottomBarState::rawPositionMs() const
{
    if (!m_model)
        return 0;
    // A cast's position is the receiver's, never the paused local engine's.
    if (m_model->casting())
        return m_model->castLink()->castState().castPositionMs;
    if (const VodInterruptionNotifier *interruption = m_model->interruptionNotifier();
        interruption && interruption->state().active)
        return interruption->state().resumeMs;
    return m_engine ? toMs(m_engine->position()) : 0;
}

double VodBottomBarState::fraction() const
{
    if (m_scrubbing)
        return std::clamp(m_scrubFraction, 0.0, 1.0);
    const qint64 duration = durationMs();
    // Guards the division. Otherwise 30,000 ms of 120,000 ms gives 0.25, and a position past the
    // end gives 1.
    if (duration < 1)
        return 0;
    return std::clamp(double(rawPositionMs()) / double(duration), 0.0, 1.0);
}

qint64 VodBottomBarState::positionMs() const
{
    const qint64 duration = durationMs();
    // During a drag the time text previews the target: 0.25 of 120,000 ms shows 30,000 ms. Without
    // a duration there is nothing to scale, so the played position is shown.
    if (m_scrubbing && duration > 0)
        return qint64(std::llround(std::clamp(m_scrubFraction, 0.0, 1.0) * double(duration)));
    return rawPositionMs();
}

// Keeps the controls from hiding under the pointer until dragEnd releases the lock, so a drag that
// starts must also end through dragEnd.
void VodBottomBarState::dragStart(double fraction)
{
    if (m_model)
        m_model->lockControlsAutoHide();
    m_scrubbing = true;
    m_scrubFraction = fraction;
    Q_EMIT changed();
}

void VodBottomBarState::dragChange(double fraction)
{
    // Moves only the preview; the seek waits for dragEnd.
    m_scrubFraction = fraction;
    Q_EMIT changed();
}

void VodBottomBarState::dragEnd(double fraction)
{
    const qint64 duration = durationMs();
    // The cast's seek changes nothing here; only the local player moves.
    if (duration > 0 && m_model && !m_model->casting() && m_model->playerNotifier()) {
        // Uses the fraction passed in, not the last one stored by dragChange.
        const qint64 targetMs = qint64(std::llround(std::clamp(fraction, 0.0, 1.0) * double(duration)));
        m_model->playerNotifier()->seekTo(std::chrono::milliseconds(targetMs));
    }
    // Reached even when no seek was possible, so the bar returns to the played position and the
    // auto-hide lock is released.
    m_scrubbing = false;
    Q_EMIT changed();
    if (m_model)
        m_model->unlockControlsAutoHide();
}

// Guards the other queue methods: once this is true, the model, the queue notifier and its state
// all exist, so they dereference them unchecked. The player state is tested before its type is
// read.
bool VodBottomBarState::queueOfThisSeries() const
{
    if (!m_model || !m_model->routeArgs().seriesId || !m_model->hasPlayerState() || !m_model->queueNotifier())
        return false;
    if (m_model->playerNotifier()->state()->type() != QLatin1String("series"))
        return false;
    const std::optional<SeriesPlaybackQueueState> &queue = m_model->queueNotifier()->state();
    return queue && queue->seriesId == *m_model->routeArgs().seriesId;
}

bool VodBottomBarState::hasPreviousEpisode() const
{
    return queueOfThisSeries() && m_model->queueNotifier()->state()->currentIndex > 0;
}

bool VodBottomBarState::hasNextEpisode() const
{
    if (!queueOfThisSeries())
        return false;
    const SeriesPlaybackQueueState &queue = *m_model->queueNotifier()->state();
    // The size is signed, so an empty queue compares against -1 and gives false.
    return queue.currentIndex < queue.entries.size() - 1;
}

bool VodBottomBarState::showEpisodeTrayButton() const
{
    return queueOfThisSeries() && m_model->queueNotifier()->state()->entries.size() > 1;
}

qint64 VodBottomBarState::_resumeMsForSeriesStream(qint64 episodeId) const
{
    return m_model ? m_model->_resumeMsSeriesFromHistory(episodeId) : 0;
}

void VodBottomBarState::navigateAdjacentEpisode(bool back)
{
    if (!queueOfThisSeries() || !m_model->router())
        return;
    SeriesPlaybackQueueNotifier *queueNotifier = m_model->queueNotifier();
    // A copy, so that entry below stays valid after setCurrentIndex changes the notifier's state.
    const SeriesPlaybackQueueState queue = *queueNotifier->state();
    const int target = queue.currentIndex + (back ? -1 : 1);
    // At index 0, going back gives -1 and nothing changes.
    if (target < 0 || target >= queue.entries.size())
        return;
    queueNotifier->setCurrentIndex(target);
    const SeriesEpisodeQueueEntry &entry = queue.entries.at(target);
    bool ok = false;
    const qint64 episodeId = entry.episodeId.toLongLong(&ok);
    // An id that is not a number is looked up as 0, while the location below still carries the
    // original text.
    const qint64 resumeMs = _resumeMsForSeriesStream(ok ? episodeId : 0);
    const std::optional<QString> poster = queue.poster ? queue.poster : m_model->playerNotifier()->state()->poster();
    m_model->router()->replace(buildSeriesPlayerLocation(
        entry.title, entry.containerExtension, poster, resumeMs, queue.seriesId, queue.seriesName, entry.episodeId));
}

} // namespace orvanel
