#pragma once

// The watch history belongs to the viewer, while provider ids belong to a playlist: after the
// profile's playlist was replaced, an entry's id may name another title (or nothing) in the
// open catalog. An entry therefore counts for a title only when its name agrees with that
// title's, by the catalog's own title normalisation; what a history entry plays is decided
// here, against the open catalog's lists.

#include "core/models/movie.h"
#include "core/models/series.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvanel {

// Whether the entry's name names the title `titleName`: equal comparison keys of the cleaned
// titles, and no two different known years. A series entry's name may carry the episode after
// " - " ("Show - Pilot"). A blank or placeholder name agrees with nothing.
bool historyEntryNamesTitle(const QVariantMap &entry, const QString &titleName);

// The name and year TMDB gives a title of the open catalog (cards of trending titles and
// recommendations show it, and a title sent from one was named by it).
struct HistoryTmdbName {
    QString name;
    std::optional<QString> year;
    bool operator==(const HistoryTmdbName &) const = default;
};

// The TMDB names known for the open catalog's titles, by catalog id (stream id, series id).
struct HistoryTmdbNames {
    QHash<qint64, HistoryTmdbName> movies;
    QHash<qint64, HistoryTmdbName> series;
    bool operator==(const HistoryTmdbNames &) const = default;
};

// The TMDB names of the open catalog's titles under the entries' ids, for the entries that do not
// name their id's title as the catalog names it (only those can need one). `movieName` and
// `seriesName` answer a title's TMDB name and year from what is already known (the enrichment
// cache), never by a request.
HistoryTmdbNames historyTmdbNamesFor(const QList<QVariantMap> &entries, const QList<Movie> &movies,
    const QList<Series> &series, const std::function<std::optional<HistoryTmdbName>(const Movie &)> &movieName,
    const std::function<std::optional<HistoryTmdbName>(const Series &)> &seriesName);
// The same over the catalog titles under the entries' ids, as an index by id gives them (a few
// cache reads, no pass over the catalog).
HistoryTmdbNames historyTmdbNamesFor(const QList<QVariantMap> &entries, const QHash<qint64, Movie> &moviesById,
    const QHash<qint64, Series> &seriesById,
    const std::function<std::optional<HistoryTmdbName>(const Movie &)> &movieName,
    const std::function<std::optional<HistoryTmdbName>(const Series &)> &seriesName);

// The name an entry of a title opened as `openedName` is written under: the open catalog's own
// name for it (`catalogName`: the movie's, or the show's for "series"), as a card of a trending
// title or a recommendation opens it by TMDB's. An episode's name that already names the show
// stays; another keeps what follows its first " - " after the catalog's show name. Without a
// catalog name (the catalog does not hold the id), the opened name.
QString historyEntryName(const QString &type, const QString &openedName, const std::optional<QString> &catalogName);

// Whether the entry names the catalog title `titleName` (of `titleYear`, when the catalog knows
// it) by its catalog name, or by the TMDB name of that same title when its year agrees.
bool historyEntryNamesCatalogTitle(const QVariantMap &entry, const QString &titleName,
    const std::optional<QString> &titleYear, const std::optional<HistoryTmdbName> &tmdbName);

// What a history entry plays in the open catalog.
struct HistoryPlayItem {
    QString type;
    // The stream id; for a series entry the episode id, 0 when the show was found under
    // another id and its episode is to be chosen in that copy.
    qint64 id = 0;
    std::optional<qint64> seriesId;
    // The catalog title's name (the entry's own when its id still names it).
    QString name;
    // The catalog copy's extension, when the title was found under another id.
    std::optional<QString> containerExtension;
    // Found by name under another id than the entry's.
    bool byName = false;

    bool operator==(const HistoryPlayItem &) const = default;
};

// The entry's own id when the catalog holds it under the same title (by its catalog name, or
// by its TMDB name in `tmdbNames` with the same year: the item then carries the catalog's name);
// else the first catalog copy of that title; none when the catalog holds no such title. Entries
// of another type than movie or series play as they are. The catalog is the playlist
// `openPlaylist`'s: an entry written under it is of the title its id names there (by id, named
// as the catalog names it when its own name does not), and an entry written under another
// playlist never is (its ids are that playlist's: only a copy found by name plays it); an entry
// that names no playlist is decided by its title as above.
std::optional<HistoryPlayItem> resolveHistoryEntry(const QVariantMap &entry, const QList<Movie> &movies,
    const QList<Series> &series, const HistoryTmdbNames &tmdbNames = {},
    const std::optional<QString> &openPlaylist = std::nullopt);

// The saved position of the movie `streamId` named `movieName` (or `tmdbName`, see
// historyEntryNamesCatalogTitle); 0 when no movie entry of that id names it.
qint64 historyMovieResumeMs(const QList<QVariantMap> &history, qint64 streamId, const QString &movieName,
    const std::optional<HistoryTmdbName> &tmdbName = std::nullopt);
// The saved position of the episode `episodeId` of the show named `seriesName` (or
// `tmdbName`); 0 when no series entry of that id names the show.
qint64 historyEpisodeResumeMs(const QList<QVariantMap> &history, qint64 episodeId, const QString &seriesName,
    const std::optional<HistoryTmdbName> &tmdbName = std::nullopt);

} // namespace orvanel
