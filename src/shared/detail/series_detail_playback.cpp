/*
 * Works out what the play button, the player queue and the episode cards of a series show and
 * open, keeping no state between calls. The play path takes a resume target or else the first
 * episode, reads its id and container, then builds the stream address and looks for a download;
 * the player location and queue index are derived from that result. Episode cards go through the
 * same id, extension and download helpers. The other functions choose between synopsis, picture
 * and link sources and fit text to the height left.
 */
#include "series_detail_playback.h"

#include "core/catalog/title_normalizer.h"
#include "core/media/history/history_title_match.h"
#include "core/utils/text.h"
#include "shared/player/series_playback_queue.h"
#include "shared/utils/meaningful_synopsis.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

// 0 stands for no usable id: empty text, "abc" and a number beyond 64 bits all give it. Callers
// ask for at least 1 before they build a stream address.
std::int64_t _idNumber(const QString &id)
{
    bool ok = false;
    const qlonglong value = trimUnicode(id).toLongLong(&ok);
    return ok ? value : 0;
}

QString _extension(const std::optional<QString> &extension)
{
    // Only one to eight ASCII letters or digits pass, with their case kept: "MKV" stays, while
    // ".mkv", "a/b" and a missing value become "mp4".
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString t = extension ? trimUnicode(*extension) : QString();
    return safe.match(t).hasMatch() ? t : QStringLiteral("mp4");
}

std::optional<OfflineDownloadRecord> _completedOnly(
    const std::optional<OfflineDownloadRecord> &record, std::optional<QString> *path)
{
    // The record is returned whatever its state, so a card can still show an unfinished download;
    // only the path is held back until completion.
    if (record && record->isCompleted())
        *path = record->localPath;
    return record;
}

} // namespace

std::optional<Episode> firstEpisodeInSeries(const SeriesInfo &info)
{
    // Copies are sorted, so the caller's lists keep their order, and the stable sort leaves equal
    // numbers as they came. Seasons 2, 0 and 1 are tried as 0, 1, 2; if 0 is empty, the lowest
    // episode of season 1 is returned.
    QList<Season> seasons = info.seasons;
    std::stable_sort(seasons.begin(), seasons.end(),
        [](const Season &a, const Season &b) { return a.seasonNumber < b.seasonNumber; });
    for (const Season &season : seasons) {
        if (season.episodes.isEmpty())
            continue;
        QList<Episode> episodes = season.episodes;
        std::stable_sort(episodes.begin(), episodes.end(),
            [](const Episode &a, const Episode &b) { return a.episodeNum < b.episodeNum; });
        return episodes.first();
    }
    return std::nullopt;
}

std::optional<OfflineDownloadRecord> _findSeriesEpisodeDownload(
    const EpisodeDownloads &downloads, std::int64_t episodeId, const QString &seriesName, const QString &episodeTitle)
{
    // Named as a download names an episode: another playlist's episode that reuses the id is
    // not this one.
    const TitleIdentity title {downloads.openPlaylist, TitleKind::episode, episodeId};
    const QString name = seriesName + QStringLiteral(" - ") + episodeTitle;
    for (const OfflineDownloadRecord &record : downloads.records) {
        // The first match wins, so the order of the records decides between duplicates.
        if (record.contentKind == QLatin1String("series_episode") && offlineDownloadPairsWithShow(record, title, name))
            return record;
    }
    return std::nullopt;
}

SeriesPlaybackInfo _resolvePlaybackInfo(std::int64_t shownSeriesId, const QString &seriesName,
    const std::optional<Episode> &firstEpisode, const std::optional<SeriesResumeTarget> &target, bool hasHistory,
    const SeriesEpisodeStreamUrl &streamUrl, const EpisodeDownloads &downloads, bool isFavorite)
{
    SeriesPlaybackInfo p;
    p.episode = target && target->episode ? target->episode : firstEpisode;
    // A resume target supplies series id, title, episode id, extension and position together.
    // Without one they come from the first episode and the position is 0; with neither, the
    // episode id is 0 and no stream address is built.
    p.seriesId = target ? target->seriesId : shownSeriesId;
    p.episodeTitle = target ? target->title : (firstEpisode ? firstEpisode->title : QString());
    p.episodeId = _idNumber(target ? target->episodeId : (firstEpisode ? firstEpisode->id : QString()));
    p.containerExtension = _extension(target ? std::optional<QString>(target->containerExtension)
                                             : (firstEpisode ? firstEpisode->containerExtension : std::nullopt));
    if (p.episodeId >= 1 && streamUrl) {
        // With neither a target's episode nor a first one, the callback gets a blank Episode and
        // has to go by the id and extension passed beside it.
        Episode shown = p.episode.value_or(Episode {});
        p.streamUrl = streamUrl(shown, p.episodeId, p.containerExtension);
    }
    p.download
        = _completedOnly(_findSeriesEpisodeDownload(downloads, p.episodeId, seriesName, p.episodeTitle), &p.localPath);
    p.resumeMs = target ? target->lastPositionMs : 0;
    p.isResume = target.has_value();
    p.hasHistory = hasHistory;
    p.isFavorite = isFavorite;
    return p;
}

bool _seriesPlayEnabled(const SeriesPlaybackInfo &info, bool hasService)
{
    // A finished download plays without a service; streaming needs both a service and a readable
    // id.
    return info.localPath.has_value() || (hasService && info.episodeId >= 1);
}

QString _targetEpisodeLocation(
    const SeriesInfo &info, const SeriesPlaybackInfo &playback, const std::optional<QString> &posterUrl)
{
    const QString seriesName = info.series.name;
    const EpisodeTitleParts parts = parseIptvEpisodeTitleParts(playback.episodeTitle, seriesName);
    // If parsing leaves only whitespace, the unparsed title is used, so the player's title is not
    // blanked by the parser.
    const QString title = trimUnicode(trimUnicode(parts.title).isEmpty() ? playback.episodeTitle : parts.title);
    return buildSeriesPlayerLocation(title, playback.containerExtension, posterUrl, playback.resumeMs,
        playback.seriesId, seriesName, QString::number(playback.episodeId));
}

int _seriesQueueStartIndex(const SeriesInfo &info, std::int64_t shownSeriesId, const SeriesPlaybackInfo &playback)
{
    // -1 means the playback has no place in this show's queue. An episode of this show that the
    // ordered list lacks starts the queue at 0 instead.
    if (!playback.episode || playback.seriesId != shownSeriesId)
        return -1;
    const qsizetype index = indexOfEpisodeInOrderedFlat(orderedEpisodesFlat(info), *playback.episode);
    return index < 0 ? 0 : int(index);
}

EpisodeCardPresentation _resolveEpisodePresentation(const Episode &episode, int seasonNumber, const QString &seriesName,
    const SeriesEpisodeStreamUrl &streamUrl, const EpisodeDownloads &downloads, const QList<QVariantMap> &history,
    const std::optional<HistoryTmdbName> &tmdbName)
{
    EpisodeCardPresentation p;
    const EpisodeTitleParts parts = parseIptvEpisodeTitleParts(episode.title, seriesName);
    // A code in the title beats the episode's own fields, but only as a full pair: season 0 is
    // allowed, episode 0 is not. A title parsed as season 2, episode 5 gives 2 and 5 even when
    // listed under season 1.
    const bool codeCounts = parts.season && *parts.season >= 0 && parts.episode && *parts.episode >= 1;
    p.seasonNumber = codeCounts ? *parts.season : (episode.season ? int(*episode.season) : seasonNumber);
    if (codeCounts)
        p.episodeNumber = *parts.episode;
    else if (episode.episodeNum < 1 && parts.episode && *parts.episode > 0)
        p.episodeNumber = *parts.episode;
    else
        p.episodeNumber = int(episode.episodeNum);
    p.title = trimUnicode(trimUnicode(parts.title).isEmpty() ? episode.title : parts.title);
    p.streamId = _idNumber(episode.id);
    p.containerExtension = _extension(episode.containerExtension);
    if (p.streamId >= 1 && streamUrl)
        p.streamUrl = streamUrl(episode, p.streamId, p.containerExtension);
    // The lookup gets the title as listed, not the cleaned p.title, because that text becomes part
    // of the name a download is paired by.
    if (p.streamId >= 1)
        p.download = _completedOnly(
            _findSeriesEpisodeDownload(downloads, p.streamId, seriesName, episode.title), &p.localPath);
    // Only an entry that names this show: another playlist may reuse the episode id.
    p.resumePositionMs = historyEpisodeResumeMs(history, p.streamId, seriesName, tmdbName);
    return p;
}

bool _looksLikeHttpUrl(const std::optional<QString> &text)
{
    if (!text)
        return false;
    // Case and outer whitespace are ignored for the test alone; callers trim the original again,
    // so the address keeps its case.
    const QString t = trimUnicode(*text).toLower();
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"));
}

bool _hasRealDuration(const QString &duration)
{
    QString digits;
    for (QChar c : duration) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    // Only digits that add up to zero are refused: "00:00" becomes 0000 and fails, "00:45" passes.
    // Text without digits, and a number too long to parse, also pass.
    if (digits.isEmpty())
        return true;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return !ok || value != 0;
}

std::optional<QString> _episodeSynopsisPreferTmdb(
    const std::optional<QString> &tmdbOverview, const std::optional<QString> &plot)
{
    if (auto overview = meaningfulSynopsis(tmdbOverview))
        return overview;
    return meaningfulSynopsis(plot);
}

EpisodeCardSynopsis _episodeCardSynopsis(
    const std::optional<EpisodeTmdbState> &tmdb, const std::optional<QString> &plot)
{
    // While a lookup is loading, even a value it already holds is ignored: the plot is shown with
    // the loading flag set. A finished lookup without a value leaves the plot, unflagged.
    if (tmdb && tmdb->value && !tmdb->loading)
        return {_episodeSynopsisPreferTmdb(tmdb->value->overview, plot), false};
    return {meaningfulSynopsis(plot), tmdb && tmdb->loading};
}

int _episodeSynopsisLines(double remainingHeight, bool tmdbLoading)
{
    // With 130 left, 120 / 19.5 gives 6 whole lines; under 29.5 not even one fits.
    const double available = std::max(0.0, remainingHeight - 10);
    const double lineHeight = 13 * 1.5;
    if (available < lineHeight)
        return 0;
    const int lines = std::min(24, int(std::floor(available / lineHeight)));
    if (!tmdbLoading)
        return lines;
    // Loading gives up three lines and shows one to five: 6 lines become min(5, 3) = 3, 24 become
    // 5 and 2 become 1.
    return std::min(std::clamp(lines, 1, 5), std::max(lines - 3, 1));
}

QStringList _episodePictureChain(const Episode &episode, const std::optional<EpisodeTmdbState> &tmdb,
    const std::optional<QString> &posterUrl, const std::function<bool(const QString &path)> &underOfflineRoot)
{
    // The order is the preference: the episode's picture, the TMDB still, then the poster. A
    // source that fails its test is left out, so the list can be empty.
    QStringList chain;
    if (_looksLikeHttpUrl(episode.image)) {
        chain.append(trimUnicode(*episode.image));
    } else if (episode.image && !trimUnicode(*episode.image).isEmpty()) {
        // A local picture only from the viewer's own downloads: anything else counts as none.
        const QString path = trimUnicode(*episode.image);
        // Without a root test, a local path passes only for an episode marked as coming from
        // downloads.
        if (episode.fromDownloads || (underOfflineRoot && underOfflineRoot(path)))
            chain.append(QUrl::fromLocalFile(path).toString());
    }
    if (tmdb && tmdb->value && !tmdb->loading && _looksLikeHttpUrl(tmdb->value->stillUrl))
        chain.append(trimUnicode(*tmdb->value->stillUrl));
    if (_looksLikeHttpUrl(posterUrl))
        chain.append(trimUnicode(*posterUrl));
    return chain;
}

QString _seriesEpisodeLink(bool m3uPlaylist, const QString &xtreamUrl, const std::optional<QString> &directUrl)
{
    if (!m3uPlaylist)
        return xtreamUrl;
    // An M3U episode has only its direct address: if that is missing or not http(s), the link is
    // empty and xtreamUrl is not tried.
    return _looksLikeHttpUrl(directUrl) ? trimUnicode(*directUrl) : QString();
}

} // namespace orvanel
