#pragma once

// What the movie detail's Play button and quick actions act on, resolved on every change of
// the favourites, the history or the service.

#include "core/media/history/history_title_match.h"
#include "core/models/movie.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvanel {

struct VodPlaybackInfo {
    QString containerExtension;
    QString streamUrl; // empty without a service
    std::optional<QString> localPath; // a completed download
    qint64 resumePositionMs = 0;
    bool favorite = false;

    // The player location for the stream, or empty when Play has nothing to open.
    QString playerLocation(const Movie &movie, const std::optional<QString> &posterUrl) const;
    bool canPlay(bool hasStream) const { return localPath.has_value() || hasStream; }
};

// The movie's extension, "mp4" when it has none; a non-empty one that is not 1–8 letters and
// digits also becomes "mp4", so a provider's text cannot add parameters to the route or URL.
QString vodContainerExtension(const Movie &movie);

// The "lastPositionMs" of the movie entry with the movie's id whose name names the movie (or its
// TMDB name `tmdbName` of the same year), truncated; 0 without one (an entry of another playlist
// may reuse the id for another film).
qint64 _movieResumePositionMs(const QList<QVariantMap> &history, const Movie &movie,
    const std::optional<HistoryTmdbName> &tmdbName = std::nullopt);

// `movieStreamUrl`: the service's URL builder, empty without a service. `history`: the open
// profile's entries. `favorite`: the page's title is a favourite. `completedDownloadPath`: the local file of a
// completed download.
VodPlaybackInfo resolveVodPlaybackInfo(const Movie &movie,
    const std::function<QString(qint64 streamId, const QString &extension)> &movieStreamUrl,
    const QList<QVariantMap> &history, bool favorite, const std::optional<QString> &completedDownloadPath,
    const std::optional<HistoryTmdbName> &tmdbName = std::nullopt);

} // namespace orvanel
