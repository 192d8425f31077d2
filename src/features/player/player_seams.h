#pragma once

// What the player asks of subsystems that are built elsewhere. Each seam is an object the
// owning subsystem installs in the application scope; until one is installed the player uses
// the quiet default described with it. The player reads the installed object at each use.

#include "features/player/player_state.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// Reloads the open profile's watch history and publishes it (the watch-history notifier's
// refresh), and names what the player writes there. Default: nothing.
class PlayerWatchHistoryRefresh : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<> refresh() = 0;
    // The open catalog's own name of the movie or show `id` (the watch-history notifier's
    // catalogName); none when it does not hold it. Default: none (the opened name is kept).
    virtual QCoro::Task<std::optional<QString>> catalogName(QString, qint64) { co_return std::nullopt; }
    // The playlist the title plays from (playlistIdentity of the open credential). Default: none.
    virtual std::optional<QString> openPlaylist() const { return std::nullopt; }
};

// Drops completed downloads whose file is gone and publishes the list (the downloads
// notifier's reloadNow). Default: nothing.
class PlayerDownloadsReload : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<> reloadNow() = 0;
};

class PlayerNotifier;

// Ranking and background fills of the source options of a title. Default: no options and no
// fills.
class PlayerSourceOptionsSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The ranked live options of the requested channel from the loaded raw live catalog, each
    // played with the requested extension.
    virtual QList<PlaybackSourceOption> liveSourceOptions(qint64 streamId, const QString &ext, const QString &title)
        = 0;
    // Background fills; they re-read the notifier's state after each wait and only replace the
    // options of the stream they were started for.
    virtual QCoro::Task<> populateLiveSourceOptions(PlayerNotifier &player, qint64 streamId) = 0;
    virtual QCoro::Task<> populateMovieSourceOptions(PlayerNotifier &player, QString ext, qint64 streamId) = 0;
    virtual QCoro::Task<> populateSeriesSourceOptions(PlayerNotifier &player, qint64 seriesId) = 0;
};

// Live and on-demand recovery (watchdogs, reopen, next source). Default: no watchdogs, no
// interruption, and every recovery request answers false.
class PlayerRecovery : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    enum class LiveReason { openError, error, noVideo, buffering, notPlaying };

    virtual void attachLiveWatchdogs(PlayerNotifier &player, qint64 streamId) = 0;
    virtual void attachVodWatchdog(PlayerNotifier &player) = 0;
    // Detaches every watchdog and resets the attempt counters of the kind given.
    virtual void detachAll(PlayerNotifier &player) = 0;
    virtual void resetLiveAttempts() = 0;
    virtual void resetVodAttempts() = 0;
    virtual QCoro::Task<bool> recoverLive(PlayerNotifier &player, LiveReason reason) = 0;
    virtual QCoro::Task<bool> recoverVodOpenFailure(PlayerNotifier &player) = 0;
    // The movie or episode is interrupted by a stall or failure: positions are not trusted.
    virtual bool vodInterruptionActive() const = 0;
    virtual void clearVodInterruption() = 0;
    // A seek while interrupted moves the resume position the screen shows.
    virtual void retargetVodInterruption(qint64) { }
    // Play pressed on a movie or episode that is interrupted or stopped at a false end of
    // file: reopens the source at the effective resume position and answers true; false leaves
    // the toggle to the player.
    virtual bool takeOverPlayPause(PlayerNotifier &player) = 0;
    // The video layer confirmed a stall.
    virtual void vodStallConfirmed(PlayerNotifier &player) = 0;
    // The player closes or turns to another title: nothing recovery started for what played
    // acts after this, not even a decision still waiting on its probe.
    virtual void playerClosing(PlayerNotifier &) { }
    // The viewer paused a playing live channel: its not-playing watchdog stands down.
    virtual void livePausedByViewer(PlayerNotifier &) { }
    // The return to the live edge brought playback back.
    virtual void markLiveHealthy(PlayerNotifier &) { }
    // The movie or episode stopped short of its stated length at what proved to be its own end.
    virtual bool vodStoppedAtItsEnd(const PlayerNotifier &) const { return false; }
    // A cast started (`casting` true) or stopped (false). From its start the local engine stands
    // where it was paused for the cast: nothing is recovered or reopened until it plays again
    // after the cast (the viewer's play, or the resume when the viewer stops casting).
    virtual void holdForCast(PlayerNotifier &, bool) { }
};

namespace player_seam_keys {
inline const QString watchHistoryRefresh = QStringLiteral("playerWatchHistoryRefresh");
inline const QString downloadsReload = QStringLiteral("playerDownloadsReload");
inline const QString sourceOptions = QStringLiteral("playerSourceOptionsSource");
inline const QString recovery = QStringLiteral("playerRecovery");
} // namespace player_seam_keys

// The scope owns what is installed.
void installPlayerWatchHistoryRefresh(Scope &scope, PlayerWatchHistoryRefresh *seam);
void installPlayerDownloadsReload(Scope &scope, PlayerDownloadsReload *seam);
void installPlayerSourceOptionsSource(Scope &scope, PlayerSourceOptionsSource *seam);
void installPlayerRecovery(Scope &scope, PlayerRecovery *seam);

// The installed seam, or null.
PlayerWatchHistoryRefresh *playerWatchHistoryRefresh(Scope &scope);
PlayerDownloadsReload *playerDownloadsReload(Scope &scope);
PlayerSourceOptionsSource *playerSourceOptionsSource(Scope &scope);
PlayerRecovery *playerRecovery(Scope &scope);

} // namespace orvanel
