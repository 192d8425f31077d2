#pragma once

// The open profile's downloads (`offlineDownloadsProvider`, application scope): the records
// newest first, the start, cancel and removal of movie and episode downloads, progress for
// the screens at a bounded rate, and the player's route to a downloaded file.
//
// It follows the open profile from construction: each change of profile, and each
// `invalidate` (the profile-scoped invalidation, a new download folder), stops every running
// transfer, marks records left unfinished by an earlier run "failed" ("interrupted") and reads
// the list again. Per inner key ("vod_<id>", "ep_<id>", then "@" and the playlist the title
// comes from; shared by all profiles) one start runs at a time; further starts wait their turn
// and then decide from the stored record.
//
// Files carry no profile id, so two profiles can name one file: a file another profile's
// record names is never deleted here, and every delete or write is first checked to lie
// inside an offline folder (records come from disk and are not trusted blindly).

#include "core/offline/offline_download_record.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_playback_args.h"
#include "core/offline/offline_transfer.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class LocalStorage;
class Scope;
struct Movie;

class OfflineDownloadsNotifier : public QObject {
    Q_OBJECT

public:
    // The file operations, replaceable in tests.
    struct Transfers {
        std::function<QCoro::Task<std::int64_t>(CancelToken, QString, DownloadProgress, QUrl, StreamDownloadOptions)>
            stream;
        std::function<QCoro::Task<bool>(QString targetPath, QUrl url)> image;
        static Transfers network();
    };

    static constexpr Millis kStatePatchInterval {350};
    static constexpr Millis kBoxFlushDelay {1500};

    // Follows the open profile of `scope` (whose LocalStorage it uses) from now on.
    OfflineDownloadsNotifier(Scope &scope, Clock &clock = Clock::system(), Transfers transfers = Transfers::network(),
        QObject *parent = nullptr);
    // A list that changes only through setState (screens' tests).
    explicit OfflineDownloadsNotifier(QObject *parent = nullptr);
    ~OfflineDownloadsNotifier() override;

    const QList<OfflineDownloadRecord> &state() const { return m_state; }
    void setState(QList<OfflineDownloadRecord> records);

    // Both return at once without effect for an empty or non-network URL or without an open
    // profile; otherwise they complete when the transfer has ended (its outcome is stored in
    // the record, not thrown). A movie's genre, duration, year and plot are kept in its record.
    QCoro::Task<> startVodDownload(QString containerExtension, Movie movie, QString streamUrl);
    QCoro::Task<> startSeriesEpisodeDownload(std::int64_t episodeId, QString episodeTitle, QString containerExtension,
        std::optional<QString> posterUrl, std::int64_t seriesId, QString seriesName, QString streamUrl);
    // The title's download (its kind, id and playlist).
    QCoro::Task<> cancelDownload(TitleIdentity title);
    QCoro::Task<> removeDownload(TitleIdentity title);
    // The same by the record's inner key (OfflineDownloadRecord::innerKey); a text that is no
    // inner key does nothing.
    QCoro::Task<> cancelDownload(QString innerKey);
    QCoro::Task<> removeDownload(QString innerKey);
    // Drops completed records whose file is gone, then publishes the open profile's list.
    QCoro::Task<> reloadNow();

    using Navigate = std::function<void(const QString &location, const QVariant &extra)>;
    void pushOfflinePlayer(const OfflinePlaybackArgs &args, const Navigate &navigate) const;
    // "/player/<type>/<id>?ext=..&title=..&poster=..&resume=.." for a downloaded file.
    static QString offlinePlayerLocation(const OfflinePlaybackArgs &args);

    // True while this notifier runs a transfer for the inner key.
    bool isTransferRunning(const QString &innerKey) const { return m_handles.contains(innerKey); }

    // The provider was invalidated: stop everything and read the list again.
    Q_INVOKABLE void invalidate();

Q_SIGNALS:
    void changed();
    // A start found its key held by a queued-over, running or completed download of another
    // title (another playlist reusing the id): nothing started; `message` says why.
    void startRefused(const QString &message, const QString &innerKey);

private:
    struct StartRequest {
        QString profileId;
        QString innerKey;
        QString contentKind;
        std::int64_t streamId = 0;
        std::optional<std::int64_t> seriesId;
        QString title;
        std::optional<QString> poster;
        QString ext;
        QUrl url;
        std::optional<QString> playlistIdentity;
        // The catalog's values of a movie (Movie's fields of the same names).
        std::optional<QString> genre;
        std::optional<QString> duration;
        std::optional<QString> year;
        std::optional<QString> plot;
    };
    struct Handle {
        CancelToken token;
        quint64 id = 0;
    };

    void _onActiveProfile();
    QCoro::Task<> _reconcileInterruptedDownloads();
    QCoro::Task<> _reconcileThenReload();
    QCoro::Task<> _purgeCompletedWithMissingFiles(QString profileId);
    QCoro::Task<> _start(StartRequest request);
    QCoro::Task<> _runTransfer(StartRequest request, QString root);
    // `startedRoot`: the download folder a running transfer started in, also trusted.
    QCoro::Task<> _deleteOwnedFile(QString profileId, std::optional<QString> path, QString startedRoot = {});
    // The record's media file, then its poster file.
    QCoro::Task<> _deleteOwnedFiles(QString profileId, OfflineDownloadRecord record, QString startedRoot = {});
    std::optional<QString> _activeProfileId() const;
    // The active playlist's identity: the one the stream URLs handed to a start come from.
    std::optional<QString> _activePlaylistIdentity() const;
    std::shared_ptr<AsyncMutex> _lockFor(const QString &innerKey);
    // The record a start writes, before its files and status are known.
    static OfflineDownloadRecord _recordOf(const StartRequest &request);

    void _patchProgressStateThrottled(const QString &innerKey, const OfflineDownloadRecord &record);
    void _patchState(const OfflineDownloadRecord &record);
    void _scheduleBoxFlush(const QString &profileId, const QString &innerKey, const OfflineDownloadRecord &record);
    void _cancelFlush(const QString &innerKey);
    void _forgetPatches(const QString &innerKey);
    void _cancelAllTimers();

    QPointer<Scope> m_scope;
    LocalStorage *m_storage = nullptr;
    Clock *m_clock;
    Transfers m_transfers;
    QList<OfflineDownloadRecord> m_state;

    QHash<QString, Handle> m_handles;
    QHash<QString, int> m_running;
    quint64 m_nextHandleId = 1;
    QHash<QString, Clock::TimerId> m_flushTimers;
    QHash<QString, Clock::TimerId> m_patchTimers;
    QHash<QString, std::int64_t> m_lastPatchMs;
    QHash<QString, OfflineDownloadRecord> m_pendingPatches;
    QHash<QString, std::shared_ptr<AsyncMutex>> m_locks;
};

OfflineDownloadsNotifier *offlineDownloadsProvider(Scope &scope);

// The open playlist's identity (offlinePlaylistIdentity of the active credential), what the
// downloads pair with catalog titles under; none without a credential.
std::optional<QString> openOfflinePlaylistIdentity(Scope &scope);

// What a refused start says: the title `heldTitle` of another playlist holds the id.
QString offlineDownloadIdTakenText(const QString &heldTitle);

// A container extension that may name a file: 1 to 8 ASCII letters or digits, else "mp4".
QString safeContainerExtension(const QString &extension);

} // namespace orvanel
