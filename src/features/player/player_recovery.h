#pragma once

// Brings playback back without the viewer's help. A live channel without picture, buffering,
// stopped or failing is probed, reopened, retried on a ladder while its host is offline, and
// moved to its next source option. A movie or episode that stalls, stops long before its end
// or fails is marked interrupted, reopened at the position reached, or (a movie) moved to its
// next source. Decisions are exclusive and at least 6 s apart; every timer runs on the clock.

#include "core/utils/clock.h"
#include "features/player/player_seams.h"
#include "features/player/stream_connectivity.h"

#include <QMetaObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;
class VodInterruptionNotifier;

inline constexpr Millis kLiveStartupTimeout {7000};
inline constexpr Millis kLiveBufferingTimeout {5000};
inline constexpr Millis kLiveNotPlayingTimeout {5000};
inline constexpr Millis kRecoveryCooldown {6000};
inline constexpr Millis kLiveReopenRetryDelay {6000};
inline constexpr Millis kVodStallTick {5000};

class PlaybackRecovery final : public PlayerRecovery {
    Q_OBJECT

public:
    enum class _LivePlaybackProblemReason { startupNoVideo, notPlaying, buffering, mediaError, openError, retry };

    // `probe` defaults to the network probe on `clock`.
    explicit PlaybackRecovery(Scope &scope, Clock &clock = Clock::system(),
        std::unique_ptr<StreamConnectivityProbe> probe = nullptr, QObject *parent = nullptr);
    ~PlaybackRecovery() override;

    // The seam.
    void attachLiveWatchdogs(PlayerNotifier &player, qint64 streamId) override;
    void attachVodWatchdog(PlayerNotifier &player) override;
    void detachAll(PlayerNotifier &player) override;
    void resetLiveAttempts() override { _resetLiveRecoveryAttempts(); }
    void resetVodAttempts() override { _resetVodRecoveryAttempts(); }
    QCoro::Task<bool> recoverLive(PlayerNotifier &player, LiveReason reason) override;
    QCoro::Task<bool> recoverVodOpenFailure(PlayerNotifier &player) override;
    bool vodInterruptionActive() const override;
    void clearVodInterruption() override;
    void retargetVodInterruption(qint64 resumeMs) override;
    bool takeOverPlayPause(PlayerNotifier &player) override;
    void vodStallConfirmed(PlayerNotifier &player) override;
    void livePausedByViewer(PlayerNotifier &player) override;
    void playerClosing(PlayerNotifier &player) override;
    void markLiveHealthy(PlayerNotifier &) override { _markLiveRecoveryHealthy(); }
    bool vodStoppedAtItsEnd(const PlayerNotifier &player) const override
    {
        return _stoppedWhereItStoppedBefore(player);
    }
    void holdForCast(PlayerNotifier &player, bool casting) override;

    // Live.
    QCoro::Task<bool> _handleLivePlaybackProblem(PlayerNotifier &player, _LivePlaybackProblemReason reason);
    QCoro::Task<bool> _reopenCurrentLiveSource(PlayerNotifier &player);
    QCoro::Task<bool> _tryNextLiveSource(PlayerNotifier &player);
    void _markLiveRecoveryHealthy();
    void _resetLiveRecoveryAttempts();

    // On demand.
    QCoro::Task<bool> _handleVodPlaybackProblem(PlayerNotifier &player);
    QCoro::Task<bool> _reopenCurrentVodSource(PlayerNotifier &player, qint64 resumeMs);
    QCoro::Task<bool> _tryNextMovieSource(PlayerNotifier &player, qint64 resumeMs);
    void _trackVodLastKnownPosition(PlayerNotifier &player, qint64 positionMs);
    bool _looksLikeVodFakeEof(const PlayerNotifier &player) const;
    // The engine ran out of data where the one before the last reopen of this source did, near
    // the stated end.
    bool _stoppedWhereItStoppedBefore(const PlayerNotifier &player) const;
    // The engine's data stopped short of the stated size where the one before the last reopen of
    // this source stopped: the copy is cut there, and another reopen would stop there again.
    bool _stoppedAtTheSameCut(const PlayerNotifier &player) const;
    // The engine told a stop short of the end: the decision starts now, not at the next tick.
    void _onVodEngineStopped(PlayerNotifier &player);
    void _checkVodStall(PlayerNotifier &player);
    void _markVodInterrupted(PlayerNotifier &player);
    void _markVodRecoveryHealthy();
    void _resetVodRecoveryAttempts();

    // What tests read.
    int liveReopenAttempts() const { return m_liveReopenAttempts; }
    int liveOfflineRetryAttempts() const { return m_liveOfflineRetryAttempts; }
    bool liveRetryPending() const { return m_liveRecoveryRetryTimer.isActive(); }
    int vodReopenAttempts() const { return m_vodReopenAttempts; }
    int vodStalledTicks() const { return m_vodStalledTicks; }
    bool vodRetryPending() const { return m_vodRecoveryRetryTimer.isActive(); }
    bool vodPlaybackStarted() const { return m_vodPlaybackStarted; }
    bool vodGivenUp() const { return m_vodGivenUp; }
    VodInterruptionNotifier &interruption() const { return *m_interruption; }

private:
    // Live watchdogs.
    void _attachLiveStartupWatchdog(PlayerNotifier &player, qint64 streamId);
    void _attachLiveRecoveryWatchdog(PlayerNotifier &player);
    void _detachLiveStartupWatchdog();
    void _detachLiveRecoveryWatchdog();
    void _handleLiveBufferingEvent(PlayerNotifier &player, bool buffering);
    void _handleLivePlayingEvent(PlayerNotifier &player, bool playing);
    void _scheduleLiveRecoveryRetry(PlayerNotifier &player, Millis delay, _LivePlaybackProblemReason reason);
    void _scheduleLiveOfflineRetry(PlayerNotifier &player);
    void runLiveDecision(PlayerNotifier &player, _LivePlaybackProblemReason reason);
    QCoro::Task<bool> liveDecision(PlayerNotifier &player);
    Millis liveCooldownRemaining() const;

    // On-demand watchdog.
    void _detachVodRecoveryWatchdog();
    void _requestVodRecovery(PlayerNotifier &player);
    void _scheduleVodRecoveryRetry(PlayerNotifier &player, Millis delay);
    void _scheduleVodOfflineRetry(PlayerNotifier &player);
    void runVodDecision(PlayerNotifier &player);
    QCoro::Task<bool> vodDecision(PlayerNotifier &player);
    Millis vodCooldownRemaining() const;

    Scope &m_scope;
    Clock &m_clock;
    std::unique_ptr<StreamConnectivityProbe> m_probe;
    VodInterruptionNotifier *m_interruption;

    // Live.
    ClockTimer m_liveStartupTimer;
    QMetaObject::Connection m_liveStartupVideoSubscription;
    QMetaObject::Connection m_liveErrorSubscription;
    QMetaObject::Connection m_liveBufferingSubscription;
    QMetaObject::Connection m_livePlayingSubscription;
    ClockTimer m_liveBufferingTimer;
    ClockTimer m_liveNotPlayingTimer;
    ClockTimer m_liveRecoveryRetryTimer;
    std::optional<std::int64_t> m_lastLiveRecoveryAt;
    int m_liveReopenAttempts = 0;
    int m_liveOfflineRetryAttempts = 0;

    // On demand.
    QMetaObject::Connection m_vodErrorSubscription;
    QMetaObject::Connection m_vodVideoParamsSubscription;
    QMetaObject::Connection m_vodPositionSubscription;
    QMetaObject::Connection m_vodEndingSubscription;
    ClockTimer m_vodRecoveryRetryTimer;
    ClockTimer m_vodStallTimer;
    qint64 m_vodStallCheckPositionMs = 0;
    int m_vodStalledTicks = 0;
    std::optional<std::int64_t> m_vodLastPositionEventAt;
    bool m_vodRecoveryInFlight = false;
    std::optional<std::int64_t> m_lastVodRecoveryAt;
    int m_vodReopenAttempts = 0;
    int m_vodOfflineRetryAttempts = 0;
    qint64 m_vodDurationMs = 0;
    bool m_vodPlaybackStarted = false;
    bool m_vodStallConfirmed = false;
    // The decision gave up on the engine playing: its ticks stay quiet until the viewer plays
    // again or another engine opens (else the interruption would begin and end anew every
    // cooldown, and the screen could never say so).
    bool m_vodGivenUp = false;
    // A place in one source: its type, stream id and URL, and a position.
    struct SourcePlace {
        QString type;
        qint64 streamId = 0;
        QString url;
        qint64 atMs = 0;
        // Another copy the walk moved to, not a reopen of the same one.
        bool nextCopy = false;
    };
    bool playsSourceOf(const PlayerNotifier &player, const SourcePlace &place) const;
    // Where the engine that a reopen replaced had run out of data, for the source it played.
    std::optional<SourcePlace> m_vodShortEnd;
    // Where the last reopen resumed. Its picture alone proves nothing (a copy cut there shows
    // one, then stops again): its reopens keep counting until playback gets past that place.
    std::optional<SourcePlace> m_vodReopenedAt;
    // How often a player closed: a decision that sees it move has lost its player.
    int m_playerClosings = 0;
    // A cast paused the local engine: it stands there, unrecovered, until it plays again once
    // the cast is over. A pause the player did not make would otherwise pass for a false end.
    bool heldByCast(PlayerNotifier &player);
    void endCastHold(const PlaybackEngine &engine);
    bool m_castHold = false;
    bool m_casting = false;
};

} // namespace orvanel
