/*
 * Gathers what Play and the quick actions need for one movie. The extension is settled first
 * because both the stream address and the player route carry it; the resume position comes from
 * the matching history entry. playerLocation later turns the stored result, the movie and a poster
 * into a route.
 */
#include "vod_playback_info.h"

#include "core/media/history/history_title_match.h"
#include "shared/router/player_route.h"

#include <QRegularExpression>

namespace orvanel {

qint64 _movieResumePositionMs(
    const QList<QVariantMap> &history, const Movie &movie, const std::optional<HistoryTmdbName> &tmdbName)
{
    return historyMovieResumeMs(history, movie.streamId, movie.name, tmdbName);
}

QString vodContainerExtension(const Movie &movie)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (!movie.containerExtension)
        return QStringLiteral("mp4");
    const QString &ext = *movie.containerExtension;
    // A present but empty extension is kept as it is, unlike an absent one. "mkv" passes, while
    // "mp4?a=1" fails on its "?" and becomes "mp4".
    if (ext.isEmpty() || safe.match(ext).hasMatch())
        return ext;
    return QStringLiteral("mp4");
}

VodPlaybackInfo resolveVodPlaybackInfo(const Movie &movie,
    const std::function<QString(qint64 streamId, const QString &extension)> &movieStreamUrl,
    const QList<QVariantMap> &history, bool favorite, const std::optional<QString> &completedDownloadPath,
    const std::optional<HistoryTmdbName> &tmdbName)
{
    VodPlaybackInfo info;
    info.containerExtension = vodContainerExtension(movie);
    // Calling an empty std::function throws, so without a builder the stream address simply stays
    // empty.
    if (movieStreamUrl)
        info.streamUrl = movieStreamUrl(movie.streamId, info.containerExtension);
    info.localPath = completedDownloadPath;
    info.resumePositionMs = _movieResumePositionMs(history, movie, tmdbName);
    info.favorite = favorite;
    return info;
}

QString VodPlaybackInfo::playerLocation(const Movie &movie, const std::optional<QString> &posterUrl) const
{
    PlayerRouteRequest request;
    request.type = QStringLiteral("movie");
    request.id = QString::number(movie.streamId);
    request.extension = containerExtension;
    request.title = movie.name;
    request.poster = posterUrl;
    request.resumeMs = resumePositionMs;
    return playerRouteLocation(request);
}

} // namespace orvanel
