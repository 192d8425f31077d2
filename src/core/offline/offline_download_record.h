#pragma once

// One downloaded (or downloading) movie or episode of a viewer profile, as stored in the
// `offline_downloads` box under "<profile id>|<inner key>".

#include "core/models/title_identity.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanel {

struct Credential;
struct Movie;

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
    // What the catalog the title was downloaded from said of it (as its page showed it then):
    // another playlist's catalog is not there to ask once the playlist has changed.
    std::optional<QString> genre;
    std::optional<QString> duration;
    std::optional<QString> year;
    std::optional<QString> plot;

    // Tolerant: a value of the wrong type gives the field's default; a missing time is
    // `nowMs` (the reading time).
    static OfflineDownloadRecord fromJson(const QVariantMap &json, std::int64_t nowMs);
    // All 19 keys, absent values as null.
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
    // Kind, ids, title, poster, extension, playlist and the catalog's values are always kept;
    // the time is always `updatedAtMs`.
    OfflineDownloadRecord copyWith(std::int64_t updatedAtMs, const Changes &changes) const;

    bool isCompleted() const { return status == QLatin1String("completed") && localPath && !localPath->isEmpty(); }
    bool isDownloading() const { return status == QLatin1String("downloading"); }
    bool isTerminal() const
    {
        return status == QLatin1String("completed") || status == QLatin1String("failed")
            || status == QLatin1String("cancelled");
    }
    // "vod_<id>" for a movie, "ep_<id>" for any other kind, then "@" and the playlist when the
    // record names one: two playlists' titles under one id are two records.
    QString innerKey() const;
    // The name of the record's files in the download folder, without extension: "vod_<id>" or
    // "ep_<id>", then "-" and a short digest of the playlist when the record names one.
    QString fileStem() const;
    // The title the record is the download of: a movie or an episode, under its playlist.
    TitleIdentity identity() const;

    static QString innerKeyVod(std::int64_t streamId, const std::optional<QString> &playlist = std::nullopt);
    static QString innerKeySeriesEpisode(std::int64_t episodeId, const std::optional<QString> &playlist = std::nullopt);

    bool operator==(const OfflineDownloadRecord &) const = default;
};

// Whether `record` is the download of `title` (a movie, an episode, or a series for any of its
// episodes), named `name`: the movie's name; for an episode the series name, " - " and the
// episode's title (as a download names it); for a series its name. The identities decide
// (compareTitles); when one side names no playlist (a record written before records kept it, a
// title of no known playlist) the titles must agree instead, so another playlist's film that
// reuses the id is not taken for the download.
bool offlineDownloadPairsWith(const OfflineDownloadRecord &record, const TitleIdentity &title, const QString &name);

// The same, for the shows and episodes of the series screens, whose shows listed from another
// playlist's downloads carry no playlist of their own: a record of `title`'s playlist pairs by
// identity, any other when the names agree as well.
bool offlineDownloadPairsWithShow(const OfflineDownloadRecord &record, const TitleIdentity &title, const QString &name);

// The movie a completed download stands for where the open catalog lists none of its title
// (the Downloads pill): its id, title, poster, extension and the catalog's values it kept.
Movie offlineDownloadMovie(const OfflineDownloadRecord &record);

// Which title `movie` is, as a card or a page shows it: a movie made from one of `records`
// (offlineDownloadMovie) is that download's title, under the playlist it was downloaded from;
// any other is the open playlist's (`openPlaylist`, none without one).
TitleIdentity offlineShownMovieIdentity(
    const Movie &movie, const QList<OfflineDownloadRecord> &records, const std::optional<QString> &openPlaylist);

// Names a playlist without its secrets: a hash of the provider account (server and user name)
// or of the M3U link. A new password for the same account names the same playlist, whose ids
// mean the same titles.
QString offlinePlaylistIdentity(const Credential &credential);

} // namespace orvanel
