#pragma once

// One downloaded (or downloading) movie or episode of a viewer profile, as stored in the
// `offline_downloads` box under "<profile id>|<inner key>".

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanel {

struct Credential;

struct OfflineDownloadRecord {
    QString contentKind = QStringLiteral("vod"); // "vod" or "series_episode"
    std::int64_t streamId = 0; // the movie's stream id or the episode id
    std::optional<std::int64_t> seriesId;
    QString title;
    std::optional<QString> poster;
    std::optional<QString> posterLocalPath;
    QString ext = QStringLiteral("mp4");
    std::optional<QString> localPath;
    QString status = QStringLiteral("queued"); // "downloading", "completed", "failed", "cancelled"
    double progress = 0.0;
    std::int64_t receivedBytes = 0;
    std::optional<std::int64_t> totalBytes;
    // "hls_manifest", "interrupted", or the reason a transfer failed
    std::optional<QString> error;
    std::int64_t updatedAtMs = 0;
    // The playlist the title was downloaded from (offlinePlaylistIdentity); none in records
    // written before downloads kept it. Ids name titles only within one playlist.
    std::optional<QString> playlistIdentity;

    // Tolerant: a value of the wrong type gives the field's default; a missing time is
    // `nowMs` (the reading time).
    static OfflineDownloadRecord fromJson(const QVariantMap &json, std::int64_t nowMs);
    // All 15 keys, absent values as null.
    QVariantMap toJson() const;

    // Optional arguments of copyWith: unset keeps the field, the clear flags win over a value.
    struct Changes {
        std::optional<QString> status;
        std::optional<double> progress;
        std::optional<std::int64_t> receivedBytes;
        std::optional<QString> localPath;
        std::optional<std::int64_t> totalBytes;
        std::optional<QString> error;
        bool clearLocalPath = false;
        bool clearTotalBytes = false;
        bool clearError = false;
        bool clearPosterLocalPath = false;
    };
    // Kind, ids, title, poster, extension and playlist are always kept; the time is always
    // `updatedAtMs`.
    OfflineDownloadRecord copyWith(std::int64_t updatedAtMs, const Changes &changes) const;

    bool isCompleted() const { return status == QLatin1String("completed") && localPath && !localPath->isEmpty(); }
    bool isDownloading() const { return status == QLatin1String("downloading"); }
    bool isTerminal() const
    {
        return status == QLatin1String("completed") || status == QLatin1String("failed")
            || status == QLatin1String("cancelled");
    }
    // "vod_<id>" for a movie, "ep_<id>" for any other kind.
    QString innerKey() const;

    static QString innerKeyVod(std::int64_t streamId) { return QStringLiteral("vod_") + QString::number(streamId); }
    static QString innerKeySeriesEpisode(std::int64_t episodeId)
    {
        return QStringLiteral("ep_") + QString::number(episodeId);
    }

    bool operator==(const OfflineDownloadRecord &) const = default;
};

// A catalog title a download may be the file of.
struct OfflineCatalogTitle {
    enum class Kind { movie, episode, series };
    Kind kind = Kind::movie;
    // The movie's stream id, the episode's id or the series id.
    std::int64_t id = 0;
    // The movie's name; for an episode the series name, " - " and the episode's title (as a
    // download names it); for a series its name.
    QString title;
};

// Whether `record` is the download of `title` as the open playlist lists it (`openPlaylist`:
// offlinePlaylistIdentity of the active credential, none without one). Ids name titles within
// one playlist only: a record of the open playlist pairs by its id; any other (another
// playlist's, or one written before records kept their playlist) pairs only when the titles
// agree as well, so another playlist's film that reuses the id is not taken for the download,
// while the download listed as itself still finds its file.
bool offlineDownloadPairsWith(
    const OfflineDownloadRecord &record, const OfflineCatalogTitle &title, const std::optional<QString> &openPlaylist);

// Names a playlist without its secrets: a hash of the provider account (server and user name)
// or of the M3U link. A new password for the same account names the same playlist, whose ids
// mean the same titles.
QString offlinePlaylistIdentity(const Credential &credential);

} // namespace orvanel
