#include "features/player/player_recovery.h"

#include "core/api/xtream_service.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "features/player/player_notifier.h"
#include "features/player/state/vod_interruption.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcRecovery, "orvanel.player.recovery")

namespace orvanel {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using Reason = PlaybackRecovery::_LivePlaybackProblemReason;

constexpr std::array<Millis, 4> kOfflineLadder {Millis(5000), Millis(10000), Millis(20000), Millis(30000)};
constexpr int kLiveReopenLimitUnknown = 3;
constexpr int kLiveReopenLimitOnline = 2;
constexpr int kVodReopenLimit = 2;
constexpr qint64 kVodStallProgressMs = 1000;
constexpr qint64 kVodSeekQuietMs = 5000;
constexpr qint64 kVodSeekTrustMs = 6000;
constexpr qint64 kVodJumpBackMs = 5000;
constexpr qint64 kVodJumpForwardMs = 10000;
constexpr qint64 kVodJumpSlackMs = 5000;
constexpr qint64 kVodFakeEofMarginMs = 15000;
// A reopen that runs out of data this close to where the last engine did, within the fake end
// margin of the stated length, has met the film's own end: its stated length was longer than
// the film. One that plays further than this past where it resumed got past what broke.
constexpr qint64 kVodSameEndMs = 2000;
// Two engines whose data stopped this close together stopped at one cut: resumed at the cut,
// mpv shows the last frames before it again. Stops further apart are a fault that moves.
constexpr qint64 kVodSameCutMs = 750;
// A position this close to the length is where mpv stands after a stop, not proof of playing.
constexpr qint64 kVodLengthSlackMs = 100;

qint64 wholeMs(PlaybackMicros value)
{
    return duration_cast<milliseconds>(value).count();
}

bool isOnDemand(const std::optional<PlayerState> &state)
{
    return state && (state->type() == player_types::movie || state->type() == player_types::series);
}

bool isLive(const std::optional<PlayerState> &state)
{
    return state && state->isLive();
}

bool hasDecodedVideo(const PlaybackEngine *engine)
{
    return engine && engine->videoParams().hasVideo();
}

// The same source: same type, stream id and URL as the remembered state.
bool isSameSource(const std::optional<PlayerState> &current, const PlayerState &remembered)
{
    return current && current->type() == remembered.type() && current->streamId() == remembered.streamId()
        && current->url() == remembered.url();
}

// Where a stopped engine stands: the last plausible position, else the engine's own.
qint64 stoppedAtMs(const PlayerNotifier &player, const PlaybackEngine &engine)
{
    const qint64 known = player.vodLastKnownPositionMs();
    return known > 0 ? known : wholeMs(engine.position());
}

const char *statusName(StreamConnectivityStatus status)
{
    switch (status) {
    case StreamConnectivityStatus::online:
        return "online";
    case StreamConnectivityStatus::offline:
        return "offline";
    case StreamConnectivityStatus::unknown:
        break;
    }
    return "unknown";
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return scrubSensitiveText(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The state's option of its own stream id, else one made from the state; its index, else the
// selected one; the state's list, or that option alone when the list is empty.
struct ReopenTarget {
    PlaybackSourceOption option;
    int index = 0;
    QList<PlaybackSourceOption> options;
};

ReopenTarget _liveSourceOptionFromState(const PlayerState &state)
{
    ReopenTarget target;
    target.options = state.sourceOptions();
    target.index = -1;
    for (int i = 0; i < target.options.size(); ++i) {
        if (target.options[i].streamId == state.streamId()) {
            target.option = target.options[i];
            target.index = i;
            break;
        }
    }
    if (target.index < 0) {
        target.option.streamId = state.streamId();
        target.option.name = state.title();
        target.option.ext = state.ext();
        target.option.url = state.url();
        target.index = state.selectedSourceIndex();
    }
    if (target.options.isEmpty()) {
        target.options = {target.option};
        target.index = 0;
    }
    return target;
}

// Decisions started by timers and engine events have no caller to fail.
QCoro::Task<> swallow(QCoro::Task<bool> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (const OperationCancelled &) {
    } catch (...) {
        qCInfo(lcRecovery).noquote() << what << "failed:" << errorText(std::current_exception());
    }
}

Millis cooldownRemaining(const Clock &clock, const std::optional<std::int64_t> &lastAt)
{
    if (!lastAt)
        return Millis(0);
    const std::int64_t remaining = kRecoveryCooldown.count() - (clock.monotonicMs() - *lastAt);
    return Millis(std::max<std::int64_t>(0, remaining));
}

} // namespace

PlaybackRecovery::PlaybackRecovery(
    Scope &scope, Clock &clock, std::unique_ptr<StreamConnectivityProbe> probe, QObject *parent)
    : PlayerRecovery(parent),
      m_scope(scope),
      m_clock(clock),
      m_probe(probe ? std::move(probe) : std::make_unique<NetworkStreamConnectivityProbe>(clock)),
      m_interruption(vodInterruptionProvider(scope, clock)),
      m_liveStartupTimer(clock),
      m_liveBufferingTimer(clock),
      m_liveNotPlayingTimer(clock),
      m_liveRecoveryRetryTimer(clock),
      m_vodRecoveryRetryTimer(clock),
      m_vodStallTimer(clock)
{
}

PlaybackRecovery::~PlaybackRecovery()
{
    _detachLiveStartupWatchdog();
    _detachLiveRecoveryWatchdog();
    _detachVodRecoveryWatchdog();
}

// ---- seam --------------------------------------------------------------------------------

void PlaybackRecovery::attachLiveWatchdogs(PlayerNotifier &player, qint64 streamId)
{
    _attachLiveRecoveryWatchdog(player);
    _attachLiveStartupWatchdog(player, streamId);
}

void PlaybackRecovery::detachAll(PlayerNotifier &)
{
    _detachLiveStartupWatchdog();
    _detachLiveRecoveryWatchdog();
    _detachVodRecoveryWatchdog();
    // What one open of a movie or episode learnt starts over with the next.
    m_vodDurationMs = 0;
    m_vodLastPositionEventAt.reset();
    m_vodPlaybackStarted = false;
    m_vodStallConfirmed = false;
    m_vodGivenUp = false;
}

QCoro::Task<bool> PlaybackRecovery::recoverLive(PlayerNotifier &player, LiveReason reason)
{
    Reason own = Reason::mediaError;
    switch (reason) {
    case LiveReason::openError:
        own = Reason::openError;
        break;
    case LiveReason::error:
        own = Reason::mediaError;
        break;
    case LiveReason::noVideo:
        own = Reason::startupNoVideo;
        break;
    case LiveReason::buffering:
        own = Reason::buffering;
        break;
    case LiveReason::notPlaying:
        own = Reason::notPlaying;
        break;
    }
    return _handleLivePlaybackProblem(player, own);
}

QCoro::Task<bool> PlaybackRecovery::recoverVodOpenFailure(PlayerNotifier &player)
{
    return _handleVodPlaybackProblem(player);
}

bool PlaybackRecovery::vodInterruptionActive() const
{
    return m_interruption->state().active;
}

void PlaybackRecovery::clearVodInterruption()
{
    m_vodRecoveryInFlight = false;
    m_interruption->clear();
}

void PlaybackRecovery::retargetVodInterruption(qint64 resumeMs)
{
    m_interruption->retarget(resumeMs);
}

void PlaybackRecovery::playerClosing(PlayerNotifier &player)
{
    // Decisions waiting on a probe, a reopen or a save see the count move and stop there.
    ++m_playerClosings;
    detachAll(player);
    m_vodRecoveryInFlight = false;
    m_castHold = false;
    m_casting = false;
    player.setLiveRecoveryInFlight(false);
}

void PlaybackRecovery::livePausedByViewer(PlayerNotifier &)
{
    m_liveNotPlayingTimer.stop();
}

void PlaybackRecovery::holdForCast(PlayerNotifier &player, bool casting)
{
    m_casting = casting;
    if (!casting) {
        heldByCast(player);
        return;
    }
    m_castHold = true;
    // What was pending for the local engine would move it under the cast.
    m_vodRecoveryRetryTimer.stop();
    m_liveRecoveryRetryTimer.stop();
    m_liveBufferingTimer.stop();
    m_liveNotPlayingTimer.stop();
    m_vodStalledTicks = 0;
    // Nothing is lost while the receiver plays: no notice stands over the cast, and the
    // local place is saved as it stands.
    m_interruption->clear();
}

bool PlaybackRecovery::heldByCast(PlayerNotifier &player)
{
    if (!m_castHold)
        return false;
    const PlaybackEngine *engine = player.engine();
    // Once the cast is over, the local engine playing again ends the hold.
    if (m_casting || !engine || !engine->playing())
        return true;
    endCastHold(*engine);
    return false;
}

void PlaybackRecovery::endCastHold(const PlaybackEngine &engine)
{
    m_castHold = false;
    // The stall ticks start from where the engine stood.
    m_vodStallCheckPositionMs = wholeMs(engine.position());
    m_vodStalledTicks = 0;
}

// ---- live watchdogs ----------------------------------------------------------------------

void PlaybackRecovery::_attachLiveStartupWatchdog(PlayerNotifier &player, qint64 streamId)
{
    _detachLiveStartupWatchdog();
    PlaybackEngine *engine = player.engine();
    if (!engine)
        return;
    const QPointer<PlayerNotifier> owner(&player);
    m_liveStartupVideoSubscription
        = connect(engine, &PlaybackEngine::videoParamsChanged, this, [this](const PlaybackVideoParams &params) {
              if (!params.hasVideo())
                  return;
              _markLiveRecoveryHealthy();
              _detachLiveStartupWatchdog();
          });
    m_liveStartupTimer.start(kLiveStartupTimeout, [this, owner, streamId] {
        if (!owner || !isLive(owner->state()) || owner->state()->streamId() != streamId)
            return;
        if (hasDecodedVideo(owner->engine())) {
            _markLiveRecoveryHealthy();
            _detachLiveStartupWatchdog();
            return;
        }
        runLiveDecision(*owner, Reason::startupNoVideo);
    });
    if (hasDecodedVideo(engine)) {
        _markLiveRecoveryHealthy();
        _detachLiveStartupWatchdog();
    }
}

void PlaybackRecovery::_attachLiveRecoveryWatchdog(PlayerNotifier &player)
{
    disconnect(m_liveErrorSubscription);
    disconnect(m_liveBufferingSubscription);
    disconnect(m_livePlayingSubscription);
    PlaybackEngine *engine = player.engine();
    if (!engine)
        return;
    const QPointer<PlayerNotifier> owner(&player);
    m_liveErrorSubscription = connect(engine, &PlaybackEngine::errorOccurred, this, [this, owner](const QString &) {
        if (owner && isLive(owner->state()))
            runLiveDecision(*owner, Reason::mediaError);
    });
    m_liveBufferingSubscription = connect(engine, &PlaybackEngine::bufferingChanged, this, [this, owner](bool value) {
        if (owner)
            _handleLiveBufferingEvent(*owner, value);
    });
    m_livePlayingSubscription = connect(engine, &PlaybackEngine::playingChanged, this, [this, owner](bool value) {
        if (owner)
            _handleLivePlayingEvent(*owner, value);
    });
}

void PlaybackRecovery::_detachLiveStartupWatchdog()
{
    m_liveStartupTimer.stop();
    disconnect(m_liveStartupVideoSubscription);
}

void PlaybackRecovery::_detachLiveRecoveryWatchdog()
{
    m_liveBufferingTimer.stop();
    m_liveNotPlayingTimer.stop();
    m_liveRecoveryRetryTimer.stop();
    disconnect(m_liveErrorSubscription);
    disconnect(m_liveBufferingSubscription);
    disconnect(m_livePlayingSubscription);
}

void PlaybackRecovery::_handleLiveBufferingEvent(PlayerNotifier &player, bool buffering)
{
    if (!isLive(player.state()))
        return;
    if (buffering) {
        const QPointer<PlayerNotifier> owner(&player);
        m_liveBufferingTimer.start(kLiveBufferingTimeout, [this, owner] {
            if (owner)
                runLiveDecision(*owner, Reason::buffering);
        });
        return;
    }
    m_liveBufferingTimer.stop();
    PlaybackEngine *engine = player.engine();
    if (engine && engine->playing() && hasDecodedVideo(engine))
        _markLiveRecoveryHealthy();
}

void PlaybackRecovery::_handleLivePlayingEvent(PlayerNotifier &player, bool playing)
{
    if (!isLive(player.state()) || !player.engine())
        return;
    // Playing again after a cast ends its hold.
    const bool held = heldByCast(player);
    if (playing) {
        player.clearLivePausedByUser();
        m_liveNotPlayingTimer.stop();
        _markLiveRecoveryHealthy();
        return;
    }
    if (player.livePausedByUser() || held) {
        m_liveNotPlayingTimer.stop();
        return;
    }
    // Without a picture yet the start-up watchdog covers the stop.
    if (!hasDecodedVideo(player.engine()))
        return;
    const QPointer<PlayerNotifier> owner(&player);
    m_liveNotPlayingTimer.start(kLiveNotPlayingTimeout, [this, owner] {
        if (owner)
            runLiveDecision(*owner, Reason::notPlaying);
    });
}

void PlaybackRecovery::_markLiveRecoveryHealthy()
{
    m_liveReopenAttempts = 0;
    m_liveOfflineRetryAttempts = 0;
    m_liveRecoveryRetryTimer.stop();
}

void PlaybackRecovery::_resetLiveRecoveryAttempts()
{
    m_liveReopenAttempts = 0;
    m_liveOfflineRetryAttempts = 0;
    m_lastLiveRecoveryAt.reset();
}

Millis PlaybackRecovery::liveCooldownRemaining() const
{
    return cooldownRemaining(m_clock, m_lastLiveRecoveryAt);
}

void PlaybackRecovery::runLiveDecision(PlayerNotifier &player, Reason reason)
{
    if (heldByCast(player))
        return;
    runDetached(swallow(_handleLivePlaybackProblem(player, reason), "[RECOVERY] live decision"),
        QStringLiteral("live recovery"));
}

void PlaybackRecovery::_scheduleLiveRecoveryRetry(PlayerNotifier &player, Millis delay, Reason reason)
{
    if (!isLive(player.state()))
        return;
    const QPointer<PlayerNotifier> owner(&player);
    m_liveRecoveryRetryTimer.start(delay, [this, owner, reason] {
        if (owner)
            runLiveDecision(*owner, reason);
    });
}

void PlaybackRecovery::_scheduleLiveOfflineRetry(PlayerNotifier &player)
{
    const int step = std::clamp(m_liveOfflineRetryAttempts, 0, 3);
    ++m_liveOfflineRetryAttempts;
    _scheduleLiveRecoveryRetry(player, std::max(kOfflineLadder[step], liveCooldownRemaining()), Reason::retry);
}

// ---- live decision -----------------------------------------------------------------------

QCoro::Task<bool> PlaybackRecovery::_handleLivePlaybackProblem(PlayerNotifier &player, Reason reason)
{
    if (!isLive(player.state()))
        co_return false;
    if (player.liveRecoveryInFlight())
        co_return true;
    const Millis remaining = liveCooldownRemaining();
    if (remaining > Millis(0) && reason != Reason::retry) {
        _scheduleLiveRecoveryRetry(player, remaining, reason);
        co_return true;
    }
    m_liveBufferingTimer.stop();
    m_liveNotPlayingTimer.stop();
    player.setLiveRecoveryInFlight(true);
    m_lastLiveRecoveryAt = m_clock.monotonicMs();

    const QPointer<PlaybackRecovery> self(this);
    const QPointer<PlayerNotifier> owner(&player);
    const int closings = m_playerClosings;
    bool answer = false;
    std::exception_ptr failure;
    try {
        auto decide = liveDecision(player);
        answer = co_await std::move(decide);
    } catch (...) {
        failure = std::current_exception();
    }
    // A player that closed meanwhile cleared the flag itself; it may be a newer decision's now.
    if (owner && (!self || m_playerClosings == closings))
        owner->setLiveRecoveryInFlight(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

QCoro::Task<bool> PlaybackRecovery::liveDecision(PlayerNotifier &player)
{
    if (!isLive(player.state()))
        co_return false;
    const PlayerState remembered = *player.state();
    const QPointer<PlaybackRecovery> self(this);
    const QPointer<PlayerNotifier> owner(&player);
    const int closings = m_playerClosings;
    const auto playerLeft = [&] { return !self || !owner || m_playerClosings != closings; };

    auto probe = m_probe->_checkStreamConnectivity(remembered.url());
    const StreamConnectivityStatus status = co_await std::move(probe);
    if (playerLeft())
        co_return true;
    qCInfo(lcRecovery).noquote() << "[RECOVERY] live" << remembered.streamId() << "probe" << statusName(status);
    // The viewer switched meanwhile: the new source is left alone; so is one a cast paused.
    if (!isSameSource(player.state(), remembered) || heldByCast(player))
        co_return true;
    if (status == StreamConnectivityStatus::offline) {
        _scheduleLiveOfflineRetry(player);
        co_return true;
    }

    const int limit = status == StreamConnectivityStatus::unknown ? kLiveReopenLimitUnknown : kLiveReopenLimitOnline;
    if (m_liveReopenAttempts < limit) {
        ++m_liveReopenAttempts;
        auto reopen = _reopenCurrentLiveSource(player);
        const bool reopened = co_await std::move(reopen);
        if (playerLeft())
            co_return true;
        if (reopened)
            co_return true;
        if (m_liveReopenAttempts < limit) {
            _scheduleLiveRecoveryRetry(player, kLiveReopenRetryDelay, Reason::retry);
            co_return true;
        }
    }
    if (!isSameSource(player.state(), remembered))
        co_return true;
    player.markLiveSourceFailed(remembered.streamId());
    auto next = _tryNextLiveSource(player);
    co_return co_await std::move(next);
}

QCoro::Task<bool> PlaybackRecovery::_reopenCurrentLiveSource(PlayerNotifier &player)
{
    if (!isLive(player.state()))
        co_return false;
    const PlayerState state = *player.state();
    const ReopenTarget target = _liveSourceOptionFromState(state);
    try {
        auto open = player._openLiveSourceOption(
            target.option, state.poster(), target.index, target.options, state.title(), false);
        co_await std::move(open);
        co_return true;
    } catch (...) {
        qCInfo(lcRecovery).noquote() << "[RECOVERY] live reopen failed:" << errorText(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> PlaybackRecovery::_tryNextLiveSource(PlayerNotifier &player)
{
    if (!isLive(player.state()) || !xtreamServiceProvider(m_scope)->service()
        || player.state()->sourceOptions().size() <= 1)
        co_return false;
    const PlayerState state = *player.state();
    const QList<PlaybackSourceOption> &options = state.sourceOptions();
    const QPointer<PlayerNotifier> owner(&player);
    for (int i = 0; i < options.size(); ++i) {
        const PlaybackSourceOption &option = options[i];
        if (option.streamId == state.streamId() || player.failedLiveSourceIds().contains(option.streamId))
            continue;
        try {
            auto open = player._openLiveSourceOption(option, state.poster(), i, options, state.title(), false);
            co_await std::move(open);
            co_return true;
        } catch (...) {
            qCInfo(lcRecovery).noquote() << "[RECOVERY] live source" << option.streamId
                                         << "failed:" << errorText(std::current_exception());
        }
        if (!owner)
            co_return false;
        player.markLiveSourceFailed(option.streamId);
    }
    co_return false;
}

// ---- on-demand watchdog ------------------------------------------------------------------

void PlaybackRecovery::attachVodWatchdog(PlayerNotifier &player)
{
    _detachVodRecoveryWatchdog();
    m_vodGivenUp = false;
    // Another source (the next copy, the viewer's switch, another title) starts its own count.
    if (m_vodReopenedAt && !playsSourceOf(player, *m_vodReopenedAt))
        m_vodReopenedAt.reset();
    PlaybackEngine *engine = player.engine();
    if (!engine)
        return;
    const QPointer<PlayerNotifier> owner(&player);
    m_vodErrorSubscription = connect(engine, &PlaybackEngine::errorOccurred, this, [this, owner](const QString &) {
        if (!owner || !isOnDemand(owner->state()))
            return;
        // After the start the next stalled tick decides; before it the decision runs at once.
        if (m_vodPlaybackStarted)
            m_vodStallConfirmed = true;
        else
            runVodDecision(*owner);
    });
    m_vodVideoParamsSubscription
        = connect(engine, &PlaybackEngine::videoParamsChanged, this, [this](const PlaybackVideoParams &params) {
              if (!params.hasVideo())
                  return;
              m_vodPlaybackStarted = true;
              _markVodRecoveryHealthy();
          });
    m_vodPositionSubscription
        = connect(engine, &PlaybackEngine::positionChanged, this, [this, owner](PlaybackMicros position) {
              if (owner)
                  _trackVodLastKnownPosition(*owner, wholeMs(position));
          });
    m_vodEndingSubscription = connect(engine, &PlaybackEngine::endingChanged, this, [this, owner] {
        if (owner)
            _onVodEngineStopped(*owner);
    });
    // The open waits only for the load: the first picture may have come before the watchdog.
    if (engine->videoParams().hasVideo()) {
        m_vodPlaybackStarted = true;
        _markVodRecoveryHealthy();
    }
    // Nor may its position: an engine that stopped at once (a start into bytes never sent) tells
    // it no more.
    if (engine->position() > PlaybackMicros {0})
        _trackVodLastKnownPosition(player, wholeMs(engine->position()));
    m_vodStallCheckPositionMs = wholeMs(engine->position());
    m_vodStalledTicks = 0;
    m_vodStallTimer.start(
        kVodStallTick,
        [this, owner] {
            if (owner)
                _checkVodStall(*owner);
        },
        /*repeating=*/true);
}

void PlaybackRecovery::_detachVodRecoveryWatchdog()
{
    m_vodRecoveryRetryTimer.stop();
    m_vodStallTimer.stop();
    disconnect(m_vodErrorSubscription);
    disconnect(m_vodVideoParamsSubscription);
    disconnect(m_vodPositionSubscription);
    disconnect(m_vodEndingSubscription);
}

void PlaybackRecovery::_trackVodLastKnownPosition(PlayerNotifier &player, qint64 positionMs)
{
    if (PlaybackEngine *engine = player.engine(); engine && wholeMs(engine->duration()) > 0)
        m_vodDurationMs = wholeMs(engine->duration());
    if (positionMs > 0)
        m_vodPlaybackStarted = true;
    const std::int64_t now = m_clock.monotonicMs();
    const std::optional<std::int64_t> previousAt = m_vodLastPositionEventAt;
    const qint64 previous = player.vodLastKnownPositionMs();
    m_vodLastPositionEventAt = now;

    const std::optional<std::int64_t> seekAt = player.lastUserSeekAtMs();
    const bool sought = seekAt && now - *seekAt < kVodSeekTrustMs;
    if (previous > 0 && !sought) {
        // Engines report 0 or a wild jump while a stream breaks; the last plausible one stays.
        if (positionMs <= 0 || positionMs < previous - kVodJumpBackMs)
            return;
        const qint64 wall = previousAt ? now - *previousAt : 0;
        if (positionMs > previous + kVodJumpForwardMs && positionMs > previous + wall + kVodJumpSlackMs)
            return;
    }
    player.setVodLastKnownPositionMs(positionMs);
    // Played on past where the last reopen resumed, with a picture: that reopen mended it. Not a
    // stop's jump to the length (mpv stands there when the data ends without a frame).
    const PlaybackEngine *engine = player.engine();
    const bool playedOn = engine && engine->playing() && hasDecodedVideo(engine)
        && (m_vodDurationMs <= 0 || positionMs < m_vodDurationMs - kVodLengthSlackMs);
    // A source that cannot seek plays the reopen from its start instead: it resumed there.
    const bool fromStart = engine && engine->unreachableStart().has_value();
    if (m_vodReopenedAt && positionMs > (fromStart ? 0 : m_vodReopenedAt->atMs) + kVodSameEndMs && playedOn) {
        m_vodReopenedAt.reset();
        m_vodReopenAttempts = 0;
        m_interruption->clear();
    }
}

bool PlaybackRecovery::_looksLikeVodFakeEof(const PlayerNotifier &player) const
{
    const PlaybackEngine *engine = player.engine();
    // After the film's own end the viewer may seek back while stopped: nothing broke there.
    if (!engine || engine->playing() || engine->playedToEnd())
        return false;
    const qint64 duration = wholeMs(engine->duration());
    const qint64 known = player.vodLastKnownPositionMs();
    // Its data ran out before the end (the connection was closed): false however near the end,
    // unless a reopen ran out at the same place again.
    if (engine->endedShort())
        return known > 0 && !_stoppedWhereItStoppedBefore(player);
    // Without a length nothing tells a stop from the end: once it played, the stop is recovered
    // and, failing that, told.
    if (duration <= 0)
        return known > 0;
    return known > 0 && duration - known > kVodFakeEofMarginMs;
}

bool PlaybackRecovery::_stoppedWhereItStoppedBefore(const PlayerNotifier &player) const
{
    const PlaybackEngine *engine = player.engine();
    // A length read from data cut short puts any stop near it: it proves nothing. Nor does a
    // stop where the data ended before the file's stated size: a copy cut there stops there on
    // every reopen.
    if (!m_vodShortEnd || !engine || engine->playing() || !engine->endedShort() || engine->lengthFromCutData()
        || engine->dataCutShort())
        return false;
    if (!playsSourceOf(player, *m_vodShortEnd))
        return false;
    const qint64 at = stoppedAtMs(player, *engine);
    // Only an end near the stated length can be the film's own: a copy cut mid-film runs out
    // at its cut on every reopen, and is recovered like any other stop far from the end.
    const qint64 duration = wholeMs(engine->duration());
    if (duration <= 0 || duration - at > kVodFakeEofMarginMs)
        return false;
    return std::abs(at - m_vodShortEnd->atMs) <= kVodSameEndMs;
}

bool PlaybackRecovery::_stoppedAtTheSameCut(const PlayerNotifier &player) const
{
    const PlaybackEngine *engine = player.engine();
    if (!m_vodShortEnd || !engine || engine->playing() || !engine->dataCutShort()
        || !playsSourceOf(player, *m_vodShortEnd))
        return false;
    return std::abs(stoppedAtMs(player, *engine) - m_vodShortEnd->atMs) <= kVodSameCutMs;
}

void PlaybackRecovery::_onVodEngineStopped(PlayerNotifier &player)
{
    const PlaybackEngine *engine = player.engine();
    if (!isOnDemand(player.state()) || !engine || engine->playing())
        return;
    // The film's own end: no interruption stands over it from the moment it is told (a Play
    // pressed there at once must not take it for a break).
    if (engine->playedToEnd()) {
        m_vodReopenedAt.reset();
        _markVodRecoveryHealthy();
        return;
    }
    if (!engine->endedShort() || player.vodPausedByUser() || m_vodGivenUp)
        return;
    if (!_looksLikeVodFakeEof(player))
        return;
    m_vodStalledTicks = 2;
    _markVodInterrupted(player);
    _requestVodRecovery(player);
}

bool PlaybackRecovery::playsSourceOf(const PlayerNotifier &player, const SourcePlace &place) const
{
    const std::optional<PlayerState> &state = player.state();
    return state && state->type() == place.type && state->streamId() == place.streamId && state->url() == place.url;
}

void PlaybackRecovery::_checkVodStall(PlayerNotifier &player)
{
    PlaybackEngine *engine = player.engine();
    if (!isOnDemand(player.state()) || !engine)
        return;
    const qint64 position = wholeMs(engine->position());
    if (player.vodPausedByUser() || m_vodGivenUp || heldByCast(player)) {
        m_vodStallCheckPositionMs = position;
        m_vodStalledTicks = 0;
        // Paused by the viewer over a reopen's picture: nothing is waited for.
        if (player.vodPausedByUser() && m_vodReopenedAt && hasDecodedVideo(engine))
            m_interruption->clear();
        return;
    }
    // Stopped at the film's own end (short of the length it states, or at it): nothing to
    // recover, and no interruption stands.
    if (_stoppedWhereItStoppedBefore(player) || (!engine->playing() && engine->playedToEnd())) {
        m_vodStallCheckPositionMs = position;
        m_vodReopenedAt.reset();
        _markVodRecoveryHealthy();
        return;
    }
    if (_looksLikeVodFakeEof(player)) {
        m_vodStalledTicks = 2;
        _markVodInterrupted(player);
        _requestVodRecovery(player);
        return;
    }
    const std::optional<std::int64_t> seekAt = player.lastUserSeekAtMs();
    // A seek or a start the engine still works on (a server slow to answer a range) is a wait.
    if ((seekAt && m_clock.monotonicMs() - *seekAt < kVodSeekQuietMs) || engine->seeking()) {
        m_vodStallCheckPositionMs = position;
        m_vodStalledTicks = 0;
        return;
    }
    const bool stalled = engine->playing() && wholeMs(engine->duration()) > 0
        && position - m_vodStallCheckPositionMs < kVodStallProgressMs;
    m_vodStallCheckPositionMs = position;
    if (stalled) {
        ++m_vodStalledTicks;
        _markVodInterrupted(player);
        if (m_vodStalledTicks >= (m_vodStallConfirmed ? 1 : 2))
            _requestVodRecovery(player);
        return;
    }
    m_vodStalledTicks = 0;
    // After a reopen the interruption stands until playback gets past where it resumed.
    if (engine->playing() && !m_vodReopenedAt)
        m_interruption->clear();
}

void PlaybackRecovery::_markVodInterrupted(PlayerNotifier &player)
{
    if (!m_vodPlaybackStarted || !isOnDemand(player.state()) || m_castHold)
        return;
    m_interruption->begin(m_vodDurationMs, player._effectiveVodResumeMs());
}

void PlaybackRecovery::_markVodRecoveryHealthy()
{
    // A reopen's picture alone proves nothing (a copy cut where it resumed shows one, then stops
    // again): its count and its interruption stand until playback gets past that place, so
    // that "Connection lost" and the patience panel do not start over with every engine.
    if (!m_vodReopenedAt || m_vodReopenedAt->nextCopy)
        m_vodReopenAttempts = 0;
    if (!m_vodReopenedAt)
        m_interruption->clear();
    m_vodOfflineRetryAttempts = 0;
    m_vodStalledTicks = 0;
    m_vodStallConfirmed = false;
}

void PlaybackRecovery::_resetVodRecoveryAttempts()
{
    m_vodReopenAttempts = 0;
    m_vodOfflineRetryAttempts = 0;
    m_lastVodRecoveryAt.reset();
    m_vodShortEnd.reset();
    m_vodReopenedAt.reset();
}

void PlaybackRecovery::_requestVodRecovery(PlayerNotifier &player)
{
    if (m_vodRecoveryInFlight || m_vodRecoveryRetryTimer.isActive() || heldByCast(player))
        return;
    runVodDecision(player);
}

void PlaybackRecovery::runVodDecision(PlayerNotifier &player)
{
    if (heldByCast(player))
        return;
    runDetached(swallow(_handleVodPlaybackProblem(player), "[RECOVERY] on-demand decision"),
        QStringLiteral("on-demand recovery"));
}

Millis PlaybackRecovery::vodCooldownRemaining() const
{
    return cooldownRemaining(m_clock, m_lastVodRecoveryAt);
}

void PlaybackRecovery::_scheduleVodRecoveryRetry(PlayerNotifier &player, Millis delay)
{
    if (!isOnDemand(player.state()))
        return;
    const QPointer<PlayerNotifier> owner(&player);
    m_vodRecoveryRetryTimer.start(delay, [this, owner] {
        if (owner)
            runVodDecision(*owner);
    });
}

void PlaybackRecovery::_scheduleVodOfflineRetry(PlayerNotifier &player)
{
    const int step = std::clamp(m_vodOfflineRetryAttempts, 0, 3);
    ++m_vodOfflineRetryAttempts;
    _scheduleVodRecoveryRetry(player, std::max(kOfflineLadder[step], vodCooldownRemaining()));
}

void PlaybackRecovery::vodStallConfirmed(PlayerNotifier &player)
{
    if (!isOnDemand(player.state()) || player.vodPausedByUser())
        return;
    m_vodStallConfirmed = true;
    _markVodInterrupted(player);
    _requestVodRecovery(player);
}

bool PlaybackRecovery::takeOverPlayPause(PlayerNotifier &player)
{
    PlaybackEngine *engine = player.engine();
    if (!isOnDemand(player.state()) || !engine)
        return false;
    // The first play after a cast: the engine stands where the cast paused it, nothing broke.
    if (m_castHold && !m_casting && !engine->playing()) {
        endCastHold(*engine);
        return false;
    }
    // The viewer's play leaves a given-up stop: where it stops again is told again.
    if (!engine->playing())
        m_vodGivenUp = false;
    // Play at the film's own end starts it over in the same engine: nothing was interrupted there,
    // and a reopen would only land at the end again.
    if (!engine->playing() && engine->playedToEnd()) {
        _markVodRecoveryHealthy();
        return false;
    }
    // A reopen's engine that plays on with its picture, nothing stalled since: the interruption only
    // waits for playback to pass where it resumed, and the press is the viewer's pause.
    if (engine->playing() && m_vodReopenedAt && hasDecodedVideo(engine) && m_vodStalledTicks == 0) {
        m_interruption->clear();
        return false;
    }
    const bool falseEnd = !engine->playing() && !player.vodPausedByUser() && _looksLikeVodFakeEof(player);
    if (!vodInterruptionActive() && !falseEnd)
        return false;
    _markVodInterrupted(player);
    m_vodGivenUp = false;
    // The recovery is already at work on it: the press waits for that (no engine of its own).
    if (m_vodRecoveryInFlight)
        return true;
    m_vodRecoveryRetryTimer.stop();
    const qint64 resumeMs = player._effectiveVodResumeMs();
    runDetached(swallow(_reopenCurrentVodSource(player, resumeMs), "[RECOVERY] reopen on play"),
        QStringLiteral("on-demand reopen"));
    return true;
}

// ---- on-demand decision ------------------------------------------------------------------

QCoro::Task<bool> PlaybackRecovery::_handleVodPlaybackProblem(PlayerNotifier &player)
{
    if (!isOnDemand(player.state()))
        co_return false;
    if (m_vodRecoveryInFlight)
        co_return true;
    _markVodInterrupted(player);
    // A copy that stopped at the same cut twice is done with at once: the cooldown spaces
    // attempts at one copy, and there is none left to make at this one.
    const Millis remaining = _stoppedAtTheSameCut(player) ? Millis(0) : vodCooldownRemaining();
    if (remaining > Millis(0)) {
        _scheduleVodRecoveryRetry(player, remaining);
        co_return true;
    }
    m_vodRecoveryInFlight = true;
    m_lastVodRecoveryAt = m_clock.monotonicMs();

    const QPointer<PlaybackRecovery> self(this);
    const QPointer<PlayerNotifier> owner(&player);
    const int closings = m_playerClosings;
    bool answer = false;
    std::exception_ptr failure;
    try {
        auto decide = vodDecision(player);
        answer = co_await std::move(decide);
    } catch (...) {
        failure = std::current_exception();
    }
    // A player that closed meanwhile cleared the flag itself; it may be a newer decision's now.
    const bool own = self && m_playerClosings == closings;
    if (own)
        m_vodRecoveryInFlight = false;
    if (failure)
        std::rethrow_exception(failure);
    // The engine it opened may have stopped already (resumed at a cut) while the decision still
    // wrote its history: that stop found the decision in flight and is taken now.
    if (own && owner && answer)
        _onVodEngineStopped(*owner);
    co_return answer;
}

QCoro::Task<bool> PlaybackRecovery::vodDecision(PlayerNotifier &player)
{
    const PlayerState remembered = *player.state();
    const QPointer<PlaybackRecovery> self(this);
    const QPointer<PlayerNotifier> owner(&player);
    const int closings = m_playerClosings;
    const auto playerLeft = [&] { return !self || !owner || m_playerClosings != closings; };

    // Its data stopped at the same place on two engines: the copy is cut there. Neither the
    // connection nor another reopen can mend that.
    const bool copyCut = _stoppedAtTheSameCut(player);
    if (copyCut) {
        qCInfo(lcRecovery).noquote() << "[RECOVERY]" << remembered.type() << remembered.streamId()
                                     << "cut at the same place again";
    } else {
        auto probe = m_probe->_checkStreamConnectivity(remembered.url());
        const StreamConnectivityStatus status = co_await std::move(probe);
        if (playerLeft())
            co_return true;
        qCInfo(lcRecovery).noquote() << "[RECOVERY]" << remembered.type() << remembered.streamId() << "probe"
                                     << statusName(status);
        // The source changed meanwhile, or a cast paused it: it is left alone.
        if (!isSameSource(player.state(), remembered) || heldByCast(player))
            co_return true;
        if (status == StreamConnectivityStatus::offline) {
            _scheduleVodOfflineRetry(player);
            co_return true;
        }
    }
    // An unknown answer counts as online here.
    if (!copyCut && m_vodReopenAttempts < kVodReopenLimit) {
        ++m_vodReopenAttempts;
        auto reopen = _reopenCurrentVodSource(player, player._effectiveVodResumeMs());
        const bool reopened = co_await std::move(reopen);
        if (playerLeft())
            co_return true;
        if (reopened || heldByCast(player))
            co_return true;
    }
    if (remembered.type() == player_types::movie) {
        player.markMovieSourceFailed(remembered.streamId());
        auto save = player._saveProgressNow(remembered.type(), player.historyStreamId());
        co_await std::move(save);
        if (playerLeft())
            co_return true;
        if (isSameSource(player.state(), remembered)) {
            auto next = _tryNextMovieSource(player, player._effectiveVodResumeMs());
            const bool switched = co_await std::move(next);
            if (playerLeft())
                co_return true;
            if (switched)
                co_return true;
        }
    }
    m_interruption->clear();
    m_vodGivenUp = true;
    qCInfo(lcRecovery).noquote() << "[RECOVERY]" << remembered.type() << remembered.streamId() << "given up";
    player.reportVodRecoveryGaveUp();
    co_return false;
}

QCoro::Task<bool> PlaybackRecovery::_reopenCurrentVodSource(PlayerNotifier &player, qint64 resumeMs)
{
    if (!isOnDemand(player.state()))
        co_return false;
    const PlayerState state = *player.state();
    const ReopenTarget target = _liveSourceOptionFromState(state);
    if (const PlaybackEngine *engine = player.engine(); engine && engine->endedShort())
        m_vodShortEnd = SourcePlace {state.type(), state.streamId(), state.url(), stoppedAtMs(player, *engine)};
    m_vodReopenedAt = SourcePlace {state.type(), state.streamId(), state.url(), resumeMs};
    try {
        // A failing open must answer false here, so the walk can go on to another source.
        auto open = player._openVodSourceOption(target.option, state.poster(), resumeMs, target.index, target.options,
            state.title(), state.type(), state.seriesId(), false);
        co_await std::move(open);
        co_return true;
    } catch (...) {
        qCInfo(lcRecovery).noquote() << "[RECOVERY] reopen failed:" << errorText(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> PlaybackRecovery::_tryNextMovieSource(PlayerNotifier &player, qint64 resumeMs)
{
    if (!player.state() || player.state()->type() != player_types::movie || player.state()->sourceOptions().size() <= 1)
        co_return false;
    const PlayerState state = *player.state();
    const QList<PlaybackSourceOption> &options = state.sourceOptions();
    const QPointer<PlayerNotifier> owner(&player);
    for (int i = 0; i < options.size(); ++i) {
        const PlaybackSourceOption &option = options[i];
        if (option.streamId == state.streamId() || player.failedMovieSourceIds().contains(option.streamId))
            continue;
        // Like a reopen, the next copy has mended nothing until it plays past where it resumed:
        // the interruption stands over its first picture (which starts its own count).
        m_vodReopenedAt = SourcePlace {player_types::movie, option.streamId, option.url, resumeMs, true};
        try {
            auto open = player._openVodSourceOption(
                option, state.poster(), resumeMs, i, options, state.title(), player_types::movie, std::nullopt, false);
            co_await std::move(open);
            co_return true;
        } catch (...) {
            qCInfo(lcRecovery).noquote() << "[RECOVERY] movie source" << option.streamId
                                         << "failed:" << errorText(std::current_exception());
        }
        if (!owner)
            co_return false;
        player.markMovieSourceFailed(option.streamId);
    }
    co_return false;
}

} // namespace orvanel
