// The player screen's playback flow: when the controls show and hide, the two trays, how the
// viewer leaves, switching channels and episodes in place, the series queue of the route, and
// the keys.

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/history/history_title_match.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/series/series_providers.h"
#include "core/utils/async.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_model.h"
#include "features/player/state/vod_interruption.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/app_router.h"
#include "shared/router/route_location.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cmath>
#include <exception>

namespace orvanel {

namespace {

Q_LOGGING_CATEGORY(lcPlayerFlow, "orvanel.player.flow")

QString failureText(const std::exception_ptr &failure)
{
    // Rethrowing is the way to learn the type inside an exception_ptr; a null pointer must not be
    // passed, since rethrowing one is undefined. AppException is caught ahead of std::exception so
    // its own message() is used rather than what().
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

PlayerNotifier *PlayerScreenModel::playerNotifier() const
{
    return m_player;
}

VodInterruptionNotifier *PlayerScreenModel::interruptionNotifier() const
{
    return m_interruption;
}

SeriesPlaybackQueueNotifier *PlayerScreenModel::queueNotifier() const
{
    return m_queue;
}

// A clock set on the model wins, then the player's, then the system clock. The hide timer and the
// wheel interval both read time through here, so a substituted clock drives both.
Clock &PlayerScreenModel::clock() const
{
    if (m_clock)
        return *m_clock;
    return m_player ? m_player->clock() : Clock::system();
}

SeekFeedbackNotifier *PlayerScreenModel::seekFeedback() const
{
    return m_services ? seekFeedbackProvider(m_services->scope()) : nullptr;
}

// Handing seconds over as the count lets Qt choose the plural form and fill in %n, so 10 gives the
// wording for ten seconds in the current language.
QString PlayerScreenModel::seekFeedbackText(int seconds)
{
    return QCoreApplication::translate("SeekFeedbackIndicator", "%n second(s)", nullptr, seconds);
}

void PlayerScreenModel::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    Q_EMIT coveredChanged();
}

// Decides whether the hide timer may hide the controls. Anything reported through setCovered()
// makes it false, and without a router the screen counts as current.
bool PlayerScreenModel::_playerRouteIsCurrent() const
{
    if (m_covered)
        return false;
    return !m_router || m_router->screen() == QLatin1String("PlayerScreen");
}

// The id is zeroed as it is cancelled, 0 meaning that no timer is pending, so repeated calls are
// harmless.
void PlayerScreenModel::cancelHideTimer()
{
    if (m_hideTimer != 0)
        clock().cancel(std::exchange(m_hideTimer, 0));
}

// Restarts the full delay on each call, because the pending timer is cancelled first. With the
// auto-hide lock on, the old timer is still cancelled but no new one starts.
void PlayerScreenModel::_startHideTimer()
{
    cancelHideTimer();
    if (m_autoHideLocked || m_disposed)
        return;
    // The callback may run after the screen is destroyed, so it holds a guarded pointer and checks
    // it before touching any member.
    QPointer<PlayerScreenModel> self(this);
    m_hideTimer = clock().schedule(kHideDelay, [self] {
        if (!self)
            return;
        // This timer has fired, so its id is forgotten before anything else; the restart further
        // down would otherwise cancel an id that is already spent.
        self->m_hideTimer = 0;
        // Paused or ended: the controls stay until playback moves again; while a cast
        // connects they stay with its ring, until it casts or fails.
        if (self->m_disposed || self->m_autoHideLocked || self->playbackHalted() || self->castConnecting())
            return;
        // Under a dialog or sheet the controls stay; the timer looks again later.
        if (self->_playerRouteIsCurrent())
            self->setControlsVisible(false);
        else
            self->_startHideTimer();
    });
}

void PlayerScreenModel::showControlsBriefly()
{
    setControlsVisible(true);
    _startHideTimer();
}

// Hides without waiting for the delay, except under the auto-hide lock, which wins. The pending
// timer is dropped because it has nothing left to hide.
void PlayerScreenModel::hideControlsNow()
{
    if (m_autoHideLocked)
        return;
    cancelHideTimer();
    setControlsVisible(false);
}

// Keeps the controls up until unlockControlsAutoHide(). The lock is a flag, not a counter: two
// locks are undone by one unlock. A change of the lock is announced with controlsVisibleChanged,
// and the controls are shown even if the lock was already on.
void PlayerScreenModel::lockControlsAutoHide()
{
    cancelHideTimer();
    if (!m_autoHideLocked) {
        m_autoHideLocked = true;
        Q_EMIT controlsVisibleChanged();
    }
    setControlsVisible(true);
}

// Does not hide at once: the controls get a fresh full delay. Without a lock it does nothing, so a
// stray call cannot extend a running timer.
void PlayerScreenModel::unlockControlsAutoHide()
{
    if (!m_autoHideLocked)
        return;
    m_autoHideLocked = false;
    Q_EMIT controlsVisibleChanged();
    _startHideTimer();
}

void PlayerScreenModel::onMouseMove(double x, double y)
{
    const QPointF position(x, y);
    // An event that repeats the last position is ignored. It would otherwise restart the hide
    // timer, and a pointer at rest could keep the controls up.
    if (m_lastPointer == position)
        return;
    m_lastPointer = position;
    setControlsVisible(true);
    _startHideTimer();
}

// Scrolling down opens the tray that fits the route: channels for live, episodes for a series with
// a matching queue. A delta of 0 or -3 is ignored, while NaN passes as downward.
void PlayerScreenModel::onPlayerWheel(double downward)
{
    if (!(std::isnan(downward) || downward > 0))
        return;
    const std::int64_t now = clock().monotonicMs();
    // The interval is measured from the last opening by wheel, on the monotonic clock. A scroll
    // that opens nothing leaves the stamp alone, so it does not delay the next one.
    const bool due = !m_lastTrayScrollOpenAt || now - *m_lastTrayScrollOpenAt >= kTrayScrollInterval.count();
    if (!due)
        return;
    if (m_args.type == QLatin1String("live") && !m_channelTrayVisible) {
        m_lastTrayScrollOpenAt = now;
        setChannelTrayVisible(true);
        return;
    }
    if (m_args.type == QLatin1String("series") && !m_episodeTrayVisible && _seriesEpisodeQueueActive()) {
        m_lastTrayScrollOpenAt = now;
        setEpisodeTrayVisible(true);
    }
}

// Opening also shows the controls and restarts their timer. Closing leaves the controls as they
// are, so callers that want them shown afterwards call showControlsBriefly() themselves.
void PlayerScreenModel::setChannelTrayVisible(bool visible)
{
    if (visible == m_channelTrayVisible)
        return;
    m_channelTrayVisible = visible;
    Q_EMIT traysChanged();
    if (visible)
        showControlsBriefly();
}

void PlayerScreenModel::setEpisodeTrayVisible(bool visible)
{
    if (visible == m_episodeTrayVisible)
        return;
    m_episodeTrayVisible = visible;
    Q_EMIT traysChanged();
    if (visible)
        showControlsBriefly();
}

void PlayerScreenModel::goBack()
{
    if (m_leaving || !m_started || m_disposed)
        return;
    // Set before the task starts, so a second press of back while leave() is still waiting does
    // not start another one.
    m_leaving = true;
    runDetached(leave(), QStringLiteral("player_back"));
}

// Leaves in a fixed order: full screen, mini player, player, then the route. Each of the first
// three has its own try block, so a failure is logged and the next step still runs.
QCoro::Task<> PlayerScreenModel::leave()
{
    // The screen can be destroyed during any wait below. What the later steps need is therefore
    // copied into locals first, with the window turns shared so that they outlive the screen.
    QPointer<PlayerScreenModel> self(this);
    const QPointer<AppRouter> router = m_router;
    const QPointer<PlayerNotifier> player = m_player;
    const std::shared_ptr<WindowTurns> turns = m_windowTurns;
    // Every step may fail; the screen leaves all the same, so back never goes dead.
    try {
        if (m_isFullscreen) {
            WindowTurns *const windowTurns = turns.get();
            // Window changes take turns; after the wait the screen is checked again, as it may
            // have gone or been disposed meanwhile.
            co_await WindowTurn {windowTurns};
            std::exception_ptr failure;
            try {
                if (self && !self->m_disposed) {
                    if (AppWindowSeam *window = windowSeam()) {
                        window->leaveFullScreen();
                        window->setTitleBarNormal();
                    }
                    m_isFullscreen = false;
                    Q_EMIT windowModeChanged();
                }
            } catch (...) {
                // The failure is kept rather than thrown on, so that the turn is released first; a
                // turn left held would block whoever waits for the next one. It is then rethrown
                // to the outer handler, which logs it.
                failure = std::current_exception();
            }
            turns->release();
            if (failure)
                std::rethrow_exception(failure);
        }
    } catch (...) {
        qCWarning(lcPlayerFlow).noquote()
            << "[PLAYER] leaving full screen failed:" << failureText(std::current_exception());
    }
    try {
        if (self && !self->m_disposed && m_miniPlayerActive) {
            auto exitMini = _exitWindowsMiniPlayer();
            co_await std::move(exitMini);
            if (self)
                Q_EMIT windowModeChanged();
        }
    } catch (...) {
        qCWarning(lcPlayerFlow).noquote()
            << "[PLAYER] leaving the mini player failed:" << failureText(std::current_exception());
    }
    try {
        // Depends on the player alone, not on the screen: playback is closed even if the screen
        // vanished during the earlier steps.
        if (player) {
            auto disposing = player->disposePlayer();
            co_await std::move(disposing);
        }
    } catch (...) {
        qCWarning(lcPlayerFlow).noquote()
            << "[PLAYER] closing the player failed:" << failureText(std::current_exception());
    }
    // If the screen is already gone, something else has left the route, and popping now could
    // close a different page.
    if (!self || !router)
        co_return;
    if (router->canPop())
        router->pop();
    else
        router->go(routes::home);
}

// Switches channel by replacing the route in place. Stream 42 without an icon gives
// /player/live/42?title= and the encoded name; the poster parameter is added only when there is an
// icon.
void PlayerScreenModel::selectLiveChannel(qint64 streamId, const QString &name, const QString &icon)
{
    if (!m_router || m_disposed)
        return;
    QString location = QStringLiteral("/player/live/") + QString::number(streamId) + QStringLiteral("?title=")
        + encodeQueryComponent(name);
    if (!icon.isEmpty())
        location += QStringLiteral("&poster=") + encodeQueryComponent(icon);
    m_router->replace(location);
    setChannelTrayVisible(false);
    showControlsBriefly();
}

void PlayerScreenModel::selectSeriesEpisodeFromTray(int index)
{
    if (!m_queue || !m_router || m_disposed)
        return;
    // A copy, not a reference: setCurrentIndex() below changes the notifier, while the entry,
    // poster and series must still come from the queue that was checked. An index outside the
    // entries, or a queue of another series, selects nothing.
    const std::optional<SeriesPlaybackQueueState> queue = m_queue->state();
    if (!queue || index < 0 || index >= queue->entries.size() || !m_args.seriesId
        || queue->seriesId != *m_args.seriesId)
        return;
    m_queue->setCurrentIndex(index);
    const SeriesEpisodeQueueEntry entry = queue->entries.at(index);
    bool ok = false;
    const qint64 episodeId = entry.episodeId.toLongLong(&ok);
    // An episode id that is not a number is looked up as 0.
    const qint64 resumeMs = _resumeMsSeriesFromHistory(ok ? episodeId : 0);
    const std::optional<QString> poster = queue->poster ? queue->poster : m_args.poster;
    const QString location = buildSeriesPlayerLocation(
        entry.title, entry.containerExtension, poster, resumeMs, queue->seriesId, queue->seriesName, entry.episodeId);
    m_router->replace(location);
    setEpisodeTrayVisible(false);
    showControlsBriefly();
}

qint64 PlayerScreenModel::_resumeMsSeriesFromHistory(qint64 episodeId) const
{
    if (!m_services)
        return 0;
    // The episodes come from the queue of this series; its name says which entries are this
    // show's (another playlist may reuse the episode id). Without the queue nothing resumes.
    const std::optional<SeriesPlaybackQueueState> queue = m_queue ? m_queue->state() : std::nullopt;
    if (!queue || !m_args.seriesId || queue->seriesId != *m_args.seriesId)
        return 0;
    // Whatever is loaded now; a history still loading counts as empty.
    const QList<QVariantMap> entries = watchHistoryProvider(m_services->scope())->entries();
    return historyEpisodeResumeMs(entries, episodeId, queue->seriesName);
}

// True only for a series route whose queue belongs to the same series and has entries. The wheel
// and the down key both ask this before opening the episode tray.
bool PlayerScreenModel::_seriesEpisodeQueueActive() const
{
    if (m_args.type != QLatin1String("series") || !m_args.seriesId || !m_queue)
        return false;
    const std::optional<SeriesPlaybackQueueState> &queue = m_queue->state();
    return queue && queue->seriesId == *m_args.seriesId && !queue->entries.isEmpty();
}

// Drops a queue that does not fit the route. With series 7 holding episodes 70 and 71, a route to
// episode 99 of series 7 clears it, as does any route to series 8. An empty queue holds no episode
// and is cleared too.
void PlayerScreenModel::_reconcileSeriesPlaybackQueueWithRoute()
{
    if (m_args.type != QLatin1String("series") || !m_args.seriesId || !m_queue)
        return;
    const std::optional<SeriesPlaybackQueueState> &queue = m_queue->state();
    if (!queue)
        return;
    bool holdsEpisode = false;
    for (const SeriesEpisodeQueueEntry &entry : queue->entries)
        holdsEpisode = holdsEpisode || episodeIdsMatch(entry.episodeId, m_args.id);
    if (queue->seriesId != *m_args.seriesId || !holdsEpisode)
        m_queue->clear();
}

// Gives the series route a queue that contains its episode. A fitting queue only has its index
// moved; otherwise the series is loaded and a new queue is built from it.
QCoro::Task<> PlayerScreenModel::_ensureSeriesPlaybackQueueForRoute()
{
    if (m_args.type != QLatin1String("series") || !m_args.seriesId || !m_queue || !m_services)
        co_return;
    // Copied before the wait, because the route can change to another episode in place while the
    // series loads; the check afterwards compares against these.
    const std::int64_t seriesId = *m_args.seriesId;
    const QString episodeId = m_args.id;
    if (const std::optional<SeriesPlaybackQueueState> &queue = m_queue->state(); queue && queue->seriesId == seriesId) {
        for (const SeriesEpisodeQueueEntry &entry : queue->entries) {
            if (episodeIdsMatch(entry.episodeId, episodeId)) {
                m_queue->syncIndexToStreamId(seriesId, episodeId);
                co_return;
            }
        }
    }
    QPointer<PlayerScreenModel> self(this);
    Scope &scope = m_services->scope();
    SeriesInfo info;
    try {
        auto loading = awaitProviderValue(seriesInfoProvider(scope, seriesId));
        info = co_await std::move(loading);
    } catch (...) {
        // A failed load is not reported: the queue stays as it was, and playback does not depend
        // on it here.
        co_return;
    }
    // The guarded pointer comes first, since the other tests read members of this object. A result
    // for a route that has since changed is thrown away.
    if (!self || m_disposed || !m_queue || m_args.seriesId != seriesId || m_args.id != episodeId)
        co_return;
    QList<SeriesEpisodeQueueEntry> entries;
    int current = -1;
    for (const EpisodeInSeason &item : orderedEpisodesWithSeasonFlat(info)) {
        entries.append(SeriesEpisodeQueueEntry::forCatalogEpisode(
            int(item.seasonNumber), item.episode, scope, nullptr, info.series.name, info.series.tmdbId));
        // The first match wins. With episodes 70, 71 and 72 and a route to 71, the match comes
        // when two entries are in the list, so current becomes 1.
        if (current < 0 && episodeIdsMatch(entries.last().episodeId, episodeId))
            current = int(entries.size() - 1);
    }
    if (entries.isEmpty())
        co_return;
    const std::optional<QString> cover
        = info.series.cover && !info.series.cover->trimmed().isEmpty() ? info.series.cover : m_args.poster;
    // If no entry matched, current is still -1 and the queue starts at its first episode.
    m_queue->startQueue(entries, cover, seriesId, info.series.name, std::max(current, 0));
}

bool PlayerScreenModel::onPlayerRootKey(int key, bool autoRepeat)
{
    // Holding a key acts once.
    if (autoRepeat || !m_started || m_disposed)
        return false;
    return _handlePlayerKeyEvent(key);
}

// Returns true when the key was used; false leaves it to other handlers.
bool PlayerScreenModel::_handlePlayerKeyEvent(int key)
{
    const bool isCasting = casting();
    // Taken from the player's state rather than the route, and false while there is none. It only
    // decides whether the arrow keys may skip.
    const bool live = hasPlayerState() && m_player->state()->isLive();
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_MediaTogglePlayPause:
        togglePlayPause();
        showControlsBriefly();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        onSystemBackOrEscape();
        return true;
    case Qt::Key_Down:
        if (m_args.type == QLatin1String("live")) {
            setChannelTrayVisible(true);
            return true;
        }
        if (m_args.type == QLatin1String("series") && _seriesEpisodeQueueActive()) {
            setEpisodeTrayVisible(true);
            return true;
        }
        return false;
    case Qt::Key_Up:
        // Up only closes trays; with none open the key is not taken.
        if (m_episodeTrayVisible) {
            setEpisodeTrayVisible(false);
            showControlsBriefly();
            return true;
        }
        if (m_args.type == QLatin1String("live") && m_channelTrayVisible) {
            setChannelTrayVisible(false);
            showControlsBriefly();
            return true;
        }
        return false;
    case Qt::Key_F:
    case Qt::Key_F11:
        toggleFullscreen();
        showControlsBriefly();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Skips go to the receiver while casting, otherwise to the local player. On a live channel
        // nothing skips, yet the key is still taken and the controls appear.
        if (!live) {
            const bool forward = key == Qt::Key_Right;
            if (isCasting)
                forward ? m_cast->skipForward() : m_cast->skipBackward();
            else if (m_player)
                forward ? m_player->skipForward() : m_player->skipBackward();
        }
        showControlsBriefly();
        return true;
    default:
        return false;
    }
}

// Undoes one layer per press: the episode tray, then the channel tray, then full screen, and only
// then the screen itself. From full screen with a tray open, leaving takes three presses.
void PlayerScreenModel::onSystemBackOrEscape()
{
    if (m_episodeTrayVisible) {
        setEpisodeTrayVisible(false);
    } else if (m_channelTrayVisible) {
        setChannelTrayVisible(false);
    } else if (!m_isFullscreen) {
        goBack();
        return;
    } else {
        toggleFullscreen();
    }
    showControlsBriefly();
}

} // namespace orvanel
