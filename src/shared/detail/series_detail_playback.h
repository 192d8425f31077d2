#pragma once

// What Play, Resume and the episode cards of the series detail start: the episode, where it is
// played from (a downloaded file, else the stream) and at which position, the player location
// and the queue that lets the player go on to the next episode.

#include "core/api/tmdb/tmdb_records.h"
#include "core/models/series.h"
#include "core/offline/offline_download_record.h"
#include "core/series/series_resume_target.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanel {

// The stream of an episode: empty when it cannot be streamed.
using SeriesEpisodeStreamUrl
    = std::function<QString(const Episode &episode, std::int64_t episodeId, const QString &extension)>;

struct SeriesPlaybackInfo {
    std::optional<Episode> episode;
    std::int64_t seriesId = 0;
    QString episodeTitle;
    std::int64_t episodeId = 0;
    QString containerExtension = QStringLiteral("mp4");
    QString streamUrl;
    std::optional<OfflineDownloadRecord> download;
    std::optional<QString> localPath;
    qint64 resumeMs = 0;
    bool isResume = false;
    bool hasHistory = false;
    bool isFavorite = false;
};

// The first episode of the lowest-numbered season that has episodes, by episode number.
std::optional<Episode> firstEpisodeInSeries(const SeriesInfo &info);
// The open profile's downloads, and the playlist open now (offlinePlaylistIdentity) under which
// they pair with the shown episodes.
struct EpisodeDownloads {
    QList<OfflineDownloadRecord> records;
    std::optional<QString> openPlaylist;
};
// The first record that is the download of the episode (`episodeId` of the series
// `seriesName`, titled `episodeTitle`), by offlineDownloadPairsWithShow.
std::optional<OfflineDownloadRecord> _findSeriesEpisodeDownload(
    const EpisodeDownloads &downloads, std::int64_t episodeId, const QString &seriesName, const QString &episodeTitle);
// The resume target where there is one, else the first episode.
SeriesPlaybackInfo _resolvePlaybackInfo(std::int64_t shownSeriesId, const QString &seriesName,
    const std::optional<Episode> &firstEpisode, const std::optional<SeriesResumeTarget> &target, bool hasHistory,
    const SeriesEpisodeStreamUrl &streamUrl, const EpisodeDownloads &downloads, bool isFavorite);
// Play starts something: a downloaded file, or a stream of a real episode id with a service.
bool _seriesPlayEnabled(const SeriesPlaybackInfo &info, bool hasService);

// "/player/series/<id>?ext=…&resume=…&seriesId=…&title=<series> - <episode>&poster=…" with the
// title cleaned of the series name and the episode code.
QString _targetEpisodeLocation(
    const SeriesInfo &info, const SeriesPlaybackInfo &playback, const std::optional<QString> &posterUrl);
// Where the queue starts: the target's place in this copy's ordered episodes (0 when missing);
// -1 (no queue) for a target in another copy of the show, whose next episode is not here.
int _seriesQueueStartIndex(const SeriesInfo &info, std::int64_t shownSeriesId, const SeriesPlaybackInfo &playback);

// One episode card: the title and number to show, the pictures to try and what playing it does.
struct EpisodeCardPresentation {
    QString title;
    int episodeNumber = 0;
    int seasonNumber = 0; // the season TMDB is asked about
    std::int64_t streamId = 0;
    QString containerExtension = QStringLiteral("mp4");
    QString streamUrl;
    std::optional<OfflineDownloadRecord> download;
    std::optional<QString> localPath;
    qint64 resumePositionMs = 0;
};

// The TMDB lookup of one episode: none when there is no TV id.
struct EpisodeTmdbState {
    std::optional<TmdbEpisodeMedia> value;
    bool loading = false;
    bool failed = false;
};

EpisodeCardPresentation _resolveEpisodePresentation(const Episode &episode, int seasonNumber, const QString &seriesName,
    const SeriesEpisodeStreamUrl &streamUrl, const EpisodeDownloads &downloads, const QList<QVariantMap> &history,
    const std::optional<HistoryTmdbName> &tmdbName = std::nullopt);
bool _looksLikeHttpUrl(const std::optional<QString> &text);
bool _hasRealDuration(const QString &duration);
std::optional<QString> _episodeSynopsisPreferTmdb(
    const std::optional<QString> &tmdbOverview, const std::optional<QString> &plot);
// The synopsis shown on a card, and whether the TMDB lookup is still under way.
struct EpisodeCardSynopsis {
    std::optional<QString> text;
    bool loading = false;
};
EpisodeCardSynopsis _episodeCardSynopsis(
    const std::optional<EpisodeTmdbState> &tmdb, const std::optional<QString> &plot);
// Whole synopsis lines that fit the room left on a card (none when not one fits), fewer while
// TMDB loads so the loading bar fits under them.
int _episodeSynopsisLines(double remainingHeight, bool tmdbLoading);
// The pictures to try in order: the episode's own (a web image, or a local file only when the
// episode was built from downloads or lies under an offline root), the TMDB still, the poster.
QStringList _episodePictureChain(const Episode &episode, const std::optional<EpisodeTmdbState> &tmdb,
    const std::optional<QString> &posterUrl, const std::function<bool(const QString &path)> &underOfflineRoot);

// The link an episode is handed on by (copy, outside player, download): the Xtream form for an
// Xtream playlist; for an M3U playlist the episode's own http(s) address, else none.
QString _seriesEpisodeLink(bool m3uPlaylist, const QString &xtreamUrl, const std::optional<QString> &directUrl);

} // namespace orvanel
