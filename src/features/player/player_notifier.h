#pragma once

// The one holder of playback state. It owns at most one engine at a time and publishes what
// plays as a PlayerState. Every open or switch of source disposes the previous engine and
// makes a new one; a generation counter, compared after every wait, makes a stale open
// dispose the engine it created, so the last open started wins and exactly one engine lives.

#include "core/models/title_identity.h"
#include "core/offline/offline_download_record.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"
#include "features/player/engine/playback_engine.h"
#include "features/player/player_seams.h"
#include "features/player/player_state.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace orvanel {

class LocalStorage;
class Scope;
class SeekFeedbackNotifier;
class XtreamService;

// The downloaded file is missing and no open playlist can stream the title instead: none is
// connected, or the open one is not the playlist the file was downloaded from (its ids name
// other titles there).
class OfflineLocalFallbackUnavailable : public AppException {
public:
    enum class Reason { notConnected, otherPlaylist };
    explicit OfflineLocalFallbackUnavailable(Reason reason = Reason::notConnected);
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

struct PlayerOpenOptions {
    std::optional<qint64> seriesId;
    bool pinLiveSource = false;
    bool extFromHistory = false;
};

inline constexpr Millis kProgressSaveInterval {5000};
inline constexpr int kProgressWritesPerPush = 12;
inline constexpr Millis kVolumeSaveDelay {300};
// From this share of its duration on, a title counts as watched (the next episode is offered,
// continue watching drops it, a downloaded file starts over).
inline constexpr qint64 kFinishedPercent = 95;

// True when `positionMs` lies in the last 5 % of a known duration.
bool isFinishedPosition(qint64 positionMs, qint64 durationMs);

// `resumeMs`, or 0 when the history entry of `title` (a movie or an episode) puts that point in
// its last twentieth. The entry is the title's own: its playlist's, else one that names no
// playlist and whose name names `name`; for a title of no known playlist, the newest entry of
// the id whose name names it. Another playlist's entry of the id never decides.
qint64 resumeUnlessWatched(
    const QList<QVariantMap> &history, const TitleIdentity &title, const QString &name, qint64 resumeMs);

class PlayerNotifier : public QObject {
    Q_OBJECT

public:
    // `engineFactory` makes every engine (libmpv unless given); `clock` drives the progress,
    // volume and seek-burst timers.
    explicit PlayerNotifier(Scope &scope, PlaybackEngineFactory engineFactory = {}, Clock &clock = Clock::system(),
        QObject *parent = nullptr);
    // Detaches the watchdog, stores a known volume; the engine is left to disposePlayer.
    ~PlayerNotifier() override;

    // None while nothing is open.
    const std::optional<PlayerState> &state() const { return m_state; }
    // The playing title as the open catalog names it (its history entry's name), once known;
    // else the title shown. What a TV or a receiver is handed, since it ends up in the history.
    QString catalogTitle() const;
    PlaybackEngine *engine() const { return m_engine; }
    // The title the downloaded file playing is a copy of: its download record's (without a
    // playlist when the record names none or no record names the file). None unless a
    // downloaded file plays.
    std::optional<TitleIdentity> downloadTitle() const;
    // The scope's feedback (`seekFeedbackProvider`), which the player reports every skip to.
    SeekFeedbackNotifier &seekFeedback() const { return *m_seekFeedback; }
    Scope &scope() const { return m_scope; }
    Clock &clock() const { return m_clock; }

    // Fails with "Not connected", "Unknown stream type: <type>" or a format error for a
    // non-numeric id; an engine's open error reaches the caller when recovery does not take it.
    QCoro::Task<> openStream(QString type, QString id, QString ext, QString title, std::optional<QString> poster,
        qint64 resumeMs, PlayerOpenOptions options = {});
    // True when the file plays, false when the online stream plays instead. Fails with
    // "Invalid stream type: live", "Invalid offline path" or OfflineLocalFallbackUnavailable.
    QCoro::Task<bool> openLocalFile(QString localPath, QString ext, std::optional<QString> poster, qint64 resumeMs,
        qint64 streamId, QString title, QString type);
    QCoro::Task<> disposePlayer();

    void togglePlayPause();
    void seekTo(PlaybackMicros position);
    void seekRelative(PlaybackMicros offset);
    void skipForward();
    void skipBackward();
    QCoro::Task<> setVolume(double volume);
    QCoro::Task<> switchMovieSource(qint64 streamId);
    QCoro::Task<> switchLiveSource(qint64 streamId);
    QCoro::Task<bool> resyncLive();
    void reportVodStallConfirmed();

    // For the background fills: replaces the options only while the state shows `streamId`.
    void replaceSourceOptions(qint64 streamId, QList<PlaybackSourceOption> options, int selectedIndex);

    // For recovery: opens one option on a fresh engine.
    QCoro::Task<> _openLiveSourceOption(PlaybackSourceOption option, std::optional<QString> poster, int selectedIndex,
        QList<PlaybackSourceOption> options, QString title, bool recoverOnOpenFailure = true);
    QCoro::Task<> _openVodSourceOption(PlaybackSourceOption option, std::optional<QString> poster, qint64 resumeMs,
        int selectedIndex, QList<PlaybackSourceOption> options, QString title, QString type,
        std::optional<qint64> seriesId = std::nullopt, bool recoverOnOpenFailure = true);
    // One progress write now for the type and stream id (not counted, no push).
    QCoro::Task<> _saveProgressNow(QString type, qint64 streamId);

    int openGeneration() const { return m_openGeneration; }
    bool livePausedByUser() const { return m_livePausedByUser; }
    bool vodPausedByUser() const { return m_vodPausedByUser; }
    bool liveRecoveryInFlight() const { return m_liveRecoveryInFlight; }
    const QSet<qint64> &failedLiveSourceIds() const { return m_failedLiveSourceIds; }
    const QSet<qint64> &failedMovieSourceIds() const { return m_failedMovieSourceIds; }
    qint64 vodResumeMs() const { return m_vodResumeMs; }
    qint64 vodLastKnownPositionMs() const { return m_vodLastKnownPositionMs; }
    // For recovery: its decision holds the live flag that `resyncLive` respects; options that
    // failed are not tried again in this playback.
    void setLiveRecoveryInFlight(bool inFlight) { m_liveRecoveryInFlight = inFlight; }
    void clearLivePausedByUser() { m_livePausedByUser = false; }
    void markLiveSourceFailed(qint64 streamId) { m_failedLiveSourceIds.insert(streamId); }
    void markMovieSourceFailed(qint64 streamId) { m_failedMovieSourceIds.insert(streamId); }
    // The stream id whose watch-history entry this playback writes: the title the viewer opened
    // or chose, also while the recovery plays another copy of it.
    qint64 historyStreamId() const;
    // The last plausible position when known, else the engine's position, else the requested
    // resume position.
    qint64 _effectiveVodResumeMs() const;
    // The position tracker of the on-demand recovery keeps this current.
    void setVodLastKnownPositionMs(qint64 positionMs) { m_vodLastKnownPositionMs = positionMs; }
    std::optional<std::int64_t> lastUserSeekAtMs() const { return m_lastUserSeekAtMs; }
    // For recovery: nothing is left to try for the movie or episode playing.
    void reportVodRecoveryGaveUp() { Q_EMIT vodRecoveryGaveUp(); }

Q_SIGNALS:
    void stateChanged();
    // The on-demand recovery gave up on what plays: no reopen and no other copy is left.
    void vodRecoveryGaveUp();

private:
    struct ProgressRun;

    void publish(std::optional<PlayerState> state);
    // Read through the scope; the last one seen is kept for the destructor, which runs when the
    // scope no longer answers.
    LocalStorage &storage();
    PlayerRecovery *recovery();
    std::shared_ptr<const XtreamService> providerService() const;
    bool incognito() const;
    QCoro::Task<> refreshWatchHistory();
    void pushHistory();

    // Shared steps of the source openings.
    QCoro::Task<> releaseCurrentEngine();
    std::unique_ptr<PlaybackEngine> makeEngine(bool live, bool onDemandBuffer);
    void detachWatchdogs();
    void disposeEngineLater(PlaybackEngine *engine);
    bool isStale(int generation, PlaybackEngine *engine) const;
    QCoro::Task<PlaybackEngine *> adoptNewEngine(int generation, bool live, bool onDemandBuffer);
    // A task cannot carry an exception_ptr itself (QCoro keeps one beside the value).
    struct OpenOutcome {
        std::exception_ptr failure;
    };
    static QCoro::Task<OpenOutcome> openCatching(
        PlaybackEngine *engine, QUrl url, std::optional<PlaybackMicros> start, PlaybackSourceKind kind);

    QCoro::Task<std::optional<QString>> _resolveM3uDirectUrl(
        qint64 streamId, std::optional<qint64> seriesId, QString type);
    QCoro::Task<std::optional<QString>> _episodeExtension(
        std::shared_ptr<const XtreamService> service, qint64 seriesId, QString episodeId);

    // Progress and resume seek.
    void _startProgressSaving(const QString &type, qint64 streamId);
    void onProgressTick();
    bool _vodProgressWorthSaving() const;
    // The place the engine could not start at (its source cannot seek), while playback is still
    // short of it: the stored place it keeps.
    std::optional<qint64> placeKeptAbovePlayback() const;
    void writeProgress(const QString &type, qint64 streamId);
    bool progressEntry(qint64 &positionMs, double &progress, qint64 &durationMs) const;
    void _seekWhenReady(qint64 positionMs);
    // `resumeMs`, or 0 when the title's own history entry puts that point in its last twentieth.
    qint64 _resumeUnlessWatched(const TitleIdentity &title, const QString &name, qint64 resumeMs);
    // Whether the open playlist may stream the title of `download` (its record, or one made of
    // what the route says) in place of its missing file: that playlist's own title, or, for a
    // download that names no playlist, the open catalog's title of the id under the same name.
    QCoro::Task<bool> _openPlaylistStreams(OfflineDownloadRecord download);
    void cancelSeekWhenReady();

    // Volume.
    double _currentPlaybackVolume();
    QCoro::Task<> _applyRememberedPlaybackVolume(PlaybackEngine *engine);
    void _rememberPlaybackVolume(double volume);
    void _rememberCurrentEngineVolume();
    QCoro::Task<> _flushRememberedPlaybackVolume();

    void _cancelSeekBurst();
    // Forgets the burst's target; its feedback stays.
    void endSeekBurst();
    void markUserSeek();
    bool playsDownloadedFile() const;

    Scope &m_scope;
    PlaybackEngineFactory m_engineFactory;
    Clock &m_clock;
    SeekFeedbackNotifier *m_seekFeedback;
    QPointer<LocalStorage> m_storage;
    QPointer<PlayerRecovery> m_recovery;

    std::optional<PlayerState> m_state;
    QPointer<PlaybackEngine> m_engine;
    // Every engine made and not yet destroyed; destroyed one event-loop turn after dispose.
    QList<PlaybackEngine *> m_engines;
    int m_openGeneration = 0;

    std::unique_ptr<ProgressRun> m_progress;
    QMetaObject::Connection m_seekWhenReady;

    std::optional<double> m_rememberedVolume;
    ClockTimer m_volumeSaveTimer;

    ClockTimer m_seekBurstTimer;
    std::optional<PlaybackMicros> m_seekBurstTarget;
    // The engine the burst's target was sent to: another engine has a position of its own.
    QPointer<PlaybackEngine> m_seekBurstEngine;
    std::optional<std::int64_t> m_lastUserSeekAtMs;

    bool m_livePausedByUser = false;
    bool m_vodPausedByUser = false;
    QSet<qint64> m_failedLiveSourceIds;
    QSet<qint64> m_failedMovieSourceIds;
    qint64 m_vodResumeMs = 0;
    // The playlist the open title's history entry was written under (the open credential's,
    // or a download's own): its progress goes to that entry, never another playlist's of the id.
    std::optional<QString> m_historyPlaylist;
    // What the downloaded file opened last is a copy of (downloadTitle).
    std::optional<TitleIdentity> m_downloadTitle;
    // The record of the last downloaded file found missing: the reload drops it, and an open of
    // the same file again (a retry) still knows which title it was.
    std::optional<OfflineDownloadRecord> m_vanishedDownload;
    // The stream id and the catalog's name of the movie or episode opened last.
    std::optional<std::pair<qint64, QString>> m_catalogTitle;
    // The title opened (openStream) or chosen (switchMovieSource); see historyStreamId().
    std::optional<qint64> m_entryStreamId;
    qint64 m_vodLastKnownPositionMs = 0;
    bool m_liveRecoveryInFlight = false;
};

// The application's player, made on first read with the libmpv engine; it lives as long as
// the scope. Tests install their own under `playerProviderKey`.
inline const QString playerProviderKey = QStringLiteral("playerProvider");
PlayerNotifier *playerProvider(Scope &scope);

} // namespace orvanel
