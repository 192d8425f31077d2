/*
 * Runs one player page from start to shutdown: it takes route parameters, has the player notifier
 * open them and derives what QML shows from notifier state. The start needs services, parameters
 * and a completed item, and each of the three arrivals tries initState(), so their order does not
 * matter. From there the notifiers' signals drive the header, the controls and the next-up card,
 * while _initPlayer() runs as a detached coroutine for the first open, a parameter change or a
 * retry. Deferred work checks m_disposed and the open generation, because it can resume after the
 * page has closed or moved on.
 */
#include "player_screen_model.h"

#include "core/offline/offline_playback_args.h"
#include "core/utils/async.h"
#include "features/player/menus/preferred_tracks_monitor.h"
#include "features/player/next_up/next_up_monitor.h"
#include "features/player/player_notifier.h"
#include "features/player/state/playback_error.h"
#include "features/player/state/vod_interruption.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/app_router.h"
#include "shared/widgets/app_snack_host.h"

#include <QCoreApplication>

namespace orvanel {

namespace {

// What the screen compares to decide whether new parameters reopen the stream.
bool sameOpenParameters(const PlayerRouteArgs &a, const PlayerRouteArgs &b)
{
    // The optional keeps "no offline file" apart from an offline file with an empty path.
    // seriesId, pinSource and extFromHistory are not compared, so a change in those alone does not
    // reopen the stream.
    const auto localPath = [](const PlayerRouteArgs &args) {
        return args.offline ? std::optional<QString>(args.offline->localPath()) : std::nullopt;
    };
    return a.type == b.type && a.id == b.id && a.extension == b.extension && a.title == b.title && a.poster == b.poster
        && a.resumeMs == b.resumeMs && localPath(a) == localPath(b);
}

QString errorTextOf(const std::exception &error)
{
    // The pointer form of dynamic_cast yields null for other exception types, which then fall
    // through to what().
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

} // namespace

// A missing key gives an invalid QVariant, which converts to an empty string, 0 or false. poster
// and seriesId are tested with contains() first, so that "absent" stays distinct from an empty
// text or an id of 0.
PlayerRouteArgs playerRouteArgsFromMap(const QVariantMap &map)
{
    PlayerRouteArgs args;
    args.type = map.value(QStringLiteral("type")).toString();
    args.id = map.value(QStringLiteral("id")).toString();
    args.extension = map.value(QStringLiteral("extension")).toString();
    args.title = map.value(QStringLiteral("title")).toString();
    if (map.contains(QStringLiteral("poster")))
        args.poster = map.value(QStringLiteral("poster")).toString();
    args.resumeMs = map.value(QStringLiteral("resumeMs")).toLongLong();
    const QVariant offline = map.value(QStringLiteral("offline"));
    // Only a value of exactly this type counts. Anything else leaves offline unset, and
    // _initPlayer() then takes the streaming branch.
    if (offline.metaType() == QMetaType::fromType<OfflinePlaybackArgs>())
        args.offline = offline.value<OfflinePlaybackArgs>();
    if (map.contains(QStringLiteral("seriesId")))
        args.seriesId = map.value(QStringLiteral("seriesId")).toLongLong();
    args.extFromHistory = map.value(QStringLiteral("extFromHistory")).toBool();
    args.pinSource = map.value(QStringLiteral("pinSource")).toBool();
    return args;
}

PlayerScreenModel::PlayerScreenModel(QQuickItem *parent)
    : QQuickItem(parent),
      m_tvHandles(new PlayerTvHandles(this)),
      m_nextUp(new NextUpMonitor(this)),
      m_preferredTracks(new PreferredTracksMonitor(this))
{
}

PlayerScreenModel::~PlayerScreenModel()
{
    // Runs in the destructor body, while the members still exist and the child objects, which
    // ~QObject deletes later, can still be detached.
    dispose();
}

void PlayerScreenModel::setServices(PlayerScreenServices *services)
{
    if (services == m_services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    // Before completion this only stores the pointer, and componentComplete() makes the start.
    // After the start initState() returns at once, so the notifiers read from the first services
    // stay in use.
    if (isComponentComplete())
        initState();
}

void PlayerScreenModel::setRouter(AppRouter *router)
{
    if (router == m_router)
        return;
    m_router = router;
    Q_EMIT routerChanged();
}

void PlayerScreenModel::setArgs(const QVariantMap &args)
{
    // The router has moved on to another page: this page is on its way out.
    if (args == m_argsMap || !args.contains(QStringLiteral("type")))
        return;
    // Copied before m_args is overwritten, because didUpdateWidget() compares old and new to
    // decide what has to be redone.
    const PlayerRouteArgs previous = m_args;
    m_argsMap = args;
    m_args = playerRouteArgsFromMap(args);
    m_hasArgs = true;
    Q_EMIT argsChanged();
    refreshHeader();
    if (m_started)
        didUpdateWidget(previous);
    else if (isComponentComplete())
        initState();
}

void PlayerScreenModel::componentComplete()
{
    // The base call marks the item complete, which setServices() and setArgs() test before they
    // start the screen themselves.
    QQuickItem::componentComplete();
    initState();
}

FrameClock &PlayerScreenModel::frameClock() const
{
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

PlayerNotifier *PlayerScreenModel::player() const
{
    return m_player;
}

SeriesPlaybackQueueNotifier *PlayerScreenModel::seriesQueue() const
{
    return m_queue;
}

bool PlayerScreenModel::hasPlayerState() const
{
    return m_player && m_player->state().has_value();
}

PlaybackEngine *PlayerScreenModel::engine() const
{
    return hasPlayerState() ? m_player->state()->engine() : nullptr;
}

QString PlayerScreenModel::stateTitle() const
{
    return hasPlayerState() ? m_player->state()->title() : QString();
}

bool PlayerScreenModel::casting() const
{
    return m_cast && m_cast->castState().casting;
}

QString PlayerScreenModel::castingLabel() const
{
    const std::optional<QString> name = m_cast ? m_cast->castState().deviceName : std::nullopt;
    // Trimming is only for the test: a name of blanks becomes "TV", while a real name is shown as
    // it was received.
    const QString device = name && !name->trimmed().isEmpty() ? *name : QStringLiteral("TV");
    return QCoreApplication::translate("PlayerScreen", "Casting to ") + device;
}

// An empty result means the engine's own playing flag counts. The cast is asked first, so during a
// cast its state wins over an active interruption.
std::optional<bool> PlayerScreenModel::_playingOverride() const
{
    if (casting())
        return m_cast->castState().castPlaying;
    // An interrupted movie or episode shows as playing while it reopens.
    if (m_interruption && m_interruption->state().active && !(hasPlayerState() && m_player->state()->isLive()))
        return true;
    return std::nullopt;
}

void PlayerScreenModel::initState()
{
    // Callers may come too early or more than once. A call with something missing changes nothing,
    // and m_started makes the connections and the playback count below happen once.
    if (m_started || m_disposed || !m_services || !m_hasArgs)
        return;
    m_started = true;
    Scope &scope = m_services->scope();
    m_cast = &m_services->cast();
    m_player = playerProvider(scope);
    m_queue = seriesPlaybackQueueProvider(scope);
    connect(m_player, &PlayerNotifier::stateChanged, this, &PlayerScreenModel::playerStateChanged);
    // Qt runs direct connections in the order they were made, so bindings hear of a cast change
    // before onCastStateChanged() acts on it.
    connect(m_cast, &PlayerCastLink::castStateChanged, this, &PlayerScreenModel::castChanged);
    connect(m_cast, &PlayerCastLink::castStateChanged, this, &PlayerScreenModel::onCastStateChanged);
    m_interruption = vodInterruptionProvider(scope);
    connect(m_interruption, &VodInterruptionNotifier::changed, this, &PlayerScreenModel::castChanged);
    connect(m_queue, &SeriesPlaybackQueueNotifier::changed, this, &PlayerScreenModel::refreshHeader);
    connect(m_queue, &SeriesPlaybackQueueNotifier::changed, this, &PlayerScreenModel::traysChanged);

    // Every screen start counts one playback; the shutdown uncounts it.
    m_health = &m_services->health();
    m_health->onPlaybackStarted();

    // The callbacks below are held by other objects and may fire after this item is gone; the
    // QPointer then reads null.
    QPointer<PlayerScreenModel> self(this);
    m_tvHandles->onSheetClosed = [self] {
        if (self)
            self->showControlsBriefly();
    };
    frameClock().afterNextFrame([self] {
        if (self)
            self->afterFirstFrame();
    });
    m_nextUp->setPlayer(m_player);
    m_preferredTracks->setPlayer(m_player);
    // The monitor asks for trays and casting through functions, so it gets the values of the
    // moment and not those of the start.
    m_nextUp->setHost(NextUpHost {[self] { return self && (self->channelTrayVisible() || self->episodeTrayVisible()); },
        [self] { return self && self->casting(); },
        [self] {
            if (self)
                self->hideControlsNow();
        },
        [self](int index) {
            if (self)
                self->selectSeriesEpisodeFromTray(index);
        }});
    // A new state can bring another engine, so the playing subscription is checked again on each
    // state change.
    connect(m_player, &PlayerNotifier::stateChanged, this, &PlayerScreenModel::followPlaying);
    connect(m_cast, &PlayerCastLink::castStateChanged, this, &PlayerScreenModel::onPlaybackHaltChanged);
    connect(m_interruption, &VodInterruptionNotifier::changed, this, &PlayerScreenModel::onPlaybackHaltChanged);
    // A prompt that goes away at the end of an episode leaves the controls as the way on.
    connect(m_nextUp, &NextUpMonitor::promptChanged, this, [this] {
        // m_disposed is set before dispose() detaches the monitor, so a prompt change during
        // shutdown does not bring the controls back.
        if (!m_disposed && m_halted && !m_nextUp->cardVisible()) {
            cancelHideTimer();
            setControlsVisible(true);
        }
    });
    connect(this, &PlayerScreenModel::traysChanged, this, &PlayerScreenModel::syncNextUpCard);
    connect(this, &PlayerScreenModel::windowModeChanged, this, &PlayerScreenModel::syncNextUpCard);
    refreshHeader();
    // The notifiers may already have held state before the connections were made, so bindings are
    // told to read again.
    Q_EMIT playerStateChanged();
    Q_EMIT castChanged();
    runDetached(_initPlayer(), QStringLiteral("player_open"));
}

void PlayerScreenModel::afterFirstFrame()
{
    if (m_disposed)
        return;
    if (!m_initialFocusRequested) {
        m_initialFocusRequested = true;
        Q_EMIT initialFocusRequested();
    }
    _reconcileSeriesPlaybackQueueWithRoute();
    runDetached(_ensureSeriesPlaybackQueueForRoute(), QStringLiteral("player_series_queue"));
}

QCoro::Task<> PlayerScreenModel::_initPlayer()
{
    // The newest number owns the screen. If a retry raises it from 1 to 2 while open 1 waits, open
    // 1 resumes, finds 1 != 2 and leaves without touching the error text or the monitors.
    const int generation = ++m_initGeneration;
    QPointer<PlayerScreenModel> self(this);
    const auto current
        = [self, generation] { return self && !self->m_disposed && self->m_initGeneration == generation; };
    // Lets the caller finish before anything changes. Of two opens asked in the same turn, only
    // the later one passes the check below.
    co_await yieldToEventLoop();
    if (!current())
        co_return;
    setErrorText(std::nullopt);
    // The monitors let go of the old engine before the open, which may replace it. They are
    // attached again only after a successful open.
    m_nextUp->_resetNextUp();
    m_nextUp->detach();
    m_preferredTracks->detach();

    // A local copy, because members must not be read after a wait that this item may not have
    // survived.
    const QPointer<PlayerNotifier> player = m_player;
    if (!player)
        co_return;
    // Also a copy: setArgs() can replace m_args while the open waits, and the monitors must get
    // the parameters that were really opened.
    const PlayerRouteArgs args = m_args;
    std::exception_ptr failure;
    try {
        if (!args.offline) {
            const PlayerOpenOptions options {args.seriesId, args.pinSource, args.extFromHistory};
            auto open = player->openStream(
                args.type, args.id, args.extension, args.title, args.poster, args.resumeMs, options);
            co_await std::move(open);
        } else {
            const OfflinePlaybackArgs offline = *args.offline;
            auto open = player->openLocalFile(offline.localPath(), args.extension, offline.poster(), offline.resumeMs(),
                offline.streamId(), offline.title(), offline.type());
            // False means the notifier went on with the online stream. The open still counts as
            // successful, and the viewer is only told.
            const bool playsLocalFile = co_await std::move(open);
            if (!playsLocalFile && current()) {
                showSnack(self.data(),
                    QCoreApplication::translate(
                        "PlayerScreen", "Offline file missing, playing the online stream instead."));
            }
        }
        if (current()) {
            PlaybackEngine *engine = player && player->state() ? player->state()->engine() : nullptr;
            m_nextUp->_attachNextUpMonitor(engine, args.type, args.seriesId);
            m_preferredTracks->_attachPreferredTracksMonitor(engine, args.type);
            _startHideTimer();
        }
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the exception is kept and handled
        // below, where the player can be disposed.
        failure = std::current_exception();
    }
    // A failure of a superseded open is dropped here, before disposePlayer(), since the player now
    // serves the newer open.
    if (!failure || !current())
        co_return;

    bool offlineUnavailable = false;
    QString message;
    try {
        // Rethrown only to sort it by type. The offline case comes before the general handler
        // because it has its own messages and is not reported as a failed playback.
        std::rethrow_exception(failure);
    } catch (const OfflineLocalFallbackUnavailable &unavailable) {
        offlineUnavailable = true;
        message = unavailable.reason() == OfflineLocalFallbackUnavailable::Reason::otherPlaylist
            ? QCoreApplication::translate(
                "PlayerScreen", "Offline file missing and the playlist it was downloaded from is not open.")
            : QCoreApplication::translate(
                "PlayerScreen", "Offline file missing and no playlist is connected for streaming.");
    } catch (const std::exception &error) {
        message = _classifyPlaybackError(errorTextOf(error)).localized();
    } catch (...) {
        message = _classifyPlaybackError(QString()).localized();
    }

    if (player) {
        auto disposing = player->disposePlayer();
        co_await std::move(disposing);
    }
    // Disposing was another wait, so a retry or a shutdown may have come in between; its screen
    // must not get this error.
    if (!current())
        co_return;
    setErrorText(message);
    showSnack(self.data(), QCoreApplication::translate("ErrorText", "Error: ") + message);
    if (!offlineUnavailable && m_health)
        m_health->onPlaybackFailed();
}

void PlayerScreenModel::didUpdateWidget(const PlayerRouteArgs &previous)
{
    if (!sameOpenParameters(previous, m_args))
        runDetached(_initPlayer(), QStringLiteral("player_open"));
    // The two tests are independent. Another episode id in the same series both reopens the stream
    // and moves the queue, another poster only reopens, and another seriesId alone only moves the
    // queue.
    const bool episodeMoved = m_args.id != previous.id || m_args.seriesId != previous.seriesId;
    if (m_args.type == QLatin1String("series") && m_args.seriesId && episodeMoved) {
        QPointer<PlayerScreenModel> self(this);
        const qint64 seriesId = *m_args.seriesId;
        const QString episodeId = m_args.id;
        // The ids are captured by value, so the callback syncs to the episode of this change even
        // if m_args has moved on by the next frame.
        frameClock().afterNextFrame([self, seriesId, episodeId] {
            if (!self || self->m_disposed || !self->m_queue)
                return;
            self->m_queue->syncIndexToStreamId(seriesId, episodeId);
            self->_reconcileSeriesPlaybackQueueWithRoute();
            runDetached(self->_ensureSeriesPlaybackQueueForRoute(), QStringLiteral("player_series_queue"));
        });
    }
}

void PlayerScreenModel::dispose()
{
    if (m_disposed)
        return;
    // Set first: it makes the check of a waiting _initPlayer() fail and turns the later callbacks
    // into no-ops while the steps below run.
    m_disposed = true;
    cancelHideTimer();
    _cancelPipAspectSubscription();
    // A screen that never started counted no playback and connected nothing, so the remaining
    // steps would undo things that were not done.
    if (!m_started)
        return;
    // A screen closed by any route change never leaves the window borderless or on top.
    restoreWindowNow();
    if (m_health)
        m_health->onPlaybackEnded();
    m_tvHandles->onSheetClosed = {};
    m_nextUp->detach();
    m_preferredTracks->detach();
    if (m_cast) {
        // This page is being destroyed: the disconnect's state change must not reach it, nor
        // the bindings of its controls.
        QObject::disconnect(m_cast, nullptr, this, nullptr);
        // A recast in progress keeps its device connection, so the device is released only when
        // the cast is active and no recast runs.
        if (m_cast->isActive() && !m_cast->recastInProgress())
            runDetached(m_cast->disconnectDevice(), QStringLiteral("player_cast_disconnect"));
    }
    // A destructor cannot wait for a coroutine, so the disposal runs detached.
    if (m_player)
        runDetached(m_player->disposePlayer(), QStringLiteral("player_dispose"));
}

void PlayerScreenModel::retry()
{
    // The new open raises the generation, so a retry also displaces an open that is still waiting.
    if (m_started && !m_disposed)
        runDetached(_initPlayer(), QStringLiteral("player_open"));
}

void PlayerScreenModel::setControlsVisible(bool visible)
{
    if (visible == m_controlsVisible)
        return;
    m_controlsVisible = visible;
    Q_EMIT controlsVisibleChanged();
}

void PlayerScreenModel::togglePlayPause()
{
    if (casting())
        m_cast->togglePlayPause();
    else if (m_player)
        m_player->togglePlayPause();
}

void PlayerScreenModel::skipForward()
{
    if (casting())
        m_cast->skipForward();
    else if (m_player)
        m_player->skipForward();
}

void PlayerScreenModel::skipBackward()
{
    if (casting())
        m_cast->skipBackward();
    else if (m_player)
        m_player->skipBackward();
}

void PlayerScreenModel::setVolume(double volume)
{
    // Unlike the transport actions above, this does not look at casting(): the volume goes to the
    // local player either way.
    if (m_player)
        runDetached(m_player->setVolume(volume), QStringLiteral("player_volume"));
}

void PlayerScreenModel::setErrorText(std::optional<QString> text)
{
    if (text == m_errorText)
        return;
    m_errorText = std::move(text);
    Q_EMIT errorTextChanged();
}

bool PlayerScreenModel::playbackHalted() const
{
    // Without a state the player is still opening or already closed, which does not count as
    // halted.
    if (!hasPlayerState())
        return false;
    if (const std::optional<bool> override = _playingOverride())
        return !*override;
    const PlaybackEngine *current = engine();
    return current && !current->playing();
}

void PlayerScreenModel::followPlaying()
{
    PlaybackEngine *current = engine();
    // State changes also arrive with the same engine. Reconnecting only for another one avoids
    // several connections that would each report the same change.
    if (current != m_playingEngine) {
        disconnect(m_playingSubscription);
        m_playingSubscription = {};
        m_playingEngine = current;
        if (current)
            m_playingSubscription
                = connect(current, &PlaybackEngine::playingChanged, this, &PlayerScreenModel::onPlaybackHaltChanged);
    }
    // Evaluated even when the engine stayed the same, because a state that appears or goes away
    // changes the answer too.
    onPlaybackHaltChanged();
}

void PlayerScreenModel::onPlaybackHaltChanged()
{
    if (m_disposed)
        return;
    const bool halted = playbackHalted();
    // Only a change of the halt acts, so repeated signals neither restart the hide timer nor bring
    // back controls the viewer has hidden.
    if (halted == m_halted)
        return;
    m_halted = halted;
    if (!halted) {
        // Hidden controls need no timer.
        if (m_controlsVisible)
            _startHideTimer();
        return;
    }
    // Paused or at the end: the controls come back and stay until it plays again. The
    // next-up card, when shown, is the way on instead.
    if (m_nextUp->cardVisible())
        return;
    // A timer left from playing would otherwise hide the controls during the pause.
    cancelHideTimer();
    setControlsVisible(true);
}

void PlayerScreenModel::syncNextUpCard()
{
    m_nextUp->setCardAllowed(!m_miniPlayerActive && !m_channelTrayVisible && !m_episodeTrayVisible);
}

void PlayerScreenModel::refreshHeader()
{
    // Depends on both the queue and the route's seriesId, so queue changes and new parameters both
    // lead here. Before the start there is no queue, and an empty state is passed.
    const PlayerHeaderTitle header
        = _playerHeaderTitle(m_queue ? m_queue->state() : std::optional<SeriesPlaybackQueueState>(), m_args.seriesId);
    if (header == m_header)
        return;
    m_header = header;
    Q_EMIT headerChanged();
}

} // namespace orvanel
