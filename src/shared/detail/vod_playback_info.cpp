#include "vod_playback_info.h"

#include "core/utils/whole_number.h"
#include "shared/router/player_route.h"

#include <QRegularExpression>

namespace orvanel {

qint64 _movieResumePositionMs(const QList<QVariantMap> &history, qint64 streamId)
{
    for (const QVariantMap &entry : history) {
        if (entry.value(QStringLiteral("type")).toString() != QLatin1String("movie"))
            continue;
        bool ok = false;
        const qint64 id = entry.value(QStringLiteral("id")).toLongLong(&ok);
        if (!ok || id != streamId)
            continue;
        const QVariant position = entry.value(QStringLiteral("lastPositionMs"));
        return position.isValid() && !position.isNull() ? wholeNumber(position.toDouble()).value_or(0) : 0;
    }
    return 0;
}

QString vodContainerExtension(const Movie &movie)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (!movie.containerExtension)
        return QStringLiteral("mp4");
    const QString &ext = *movie.containerExtension;
    if (ext.isEmpty() || safe.match(ext).hasMatch())
        return ext;
    return QStringLiteral("mp4");
}

VodPlaybackInfo resolveVodPlaybackInfo(const Movie &movie,
    const std::function<QString(qint64 streamId, const QString &extension)> &movieStreamUrl,
    const QList<QVariantMap> &history, const QSet<QString> &favoriteKeys,
    const std::optional<QString> &completedDownloadPath)
{
    VodPlaybackInfo info;
    info.containerExtension = vodContainerExtension(movie);
    if (movieStreamUrl)
        info.streamUrl = movieStreamUrl(movie.streamId, info.containerExtension);
    info.localPath = completedDownloadPath;
    info.resumePositionMs = _movieResumePositionMs(history, movie.streamId);
    info.favorite = favoriteKeys.contains(QStringLiteral("vod_%1").arg(movie.streamId));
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
