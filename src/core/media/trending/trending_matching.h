#pragma once

// Matching TMDB's trending titles to the catalog, as pure jobs over immutable rows: they run on
// the UI thread for small catalogs and as catalog jobs for large ones and for the disk files.

#include "core/api/tmdb/tmdb_records.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanel {

struct MatchedTrendingMovie {
    TmdbMovie tmdb;
    Movie iptv;
    bool operator==(const MatchedTrendingMovie &) const = default;
};

struct MatchedTrendingShow {
    TmdbShow tmdb;
    Series iptv;
    bool operator==(const MatchedTrendingShow &) const = default;
};

// A trending title as the matcher sees it: its position in the trending list, the raw title
// (movies) or name (shows) and the year of its date.
struct TrendingTmdbRow {
    int index = -1;
    QString title;
    std::optional<QString> year;
};

// A catalog title: stream id or series id, name, year.
struct TrendingCatalogRow {
    std::int64_t id = 0;
    QString name;
    std::optional<QString> year;
};

struct TrendingMatch {
    int tmdbIndex = 0;
    std::int64_t iptvId = 0;
    bool operator==(const TrendingMatch &) const = default;
};

// Lower case; runs outside [a-z0-9] and the French accented letters become one space; trimmed.
QString trendingComparisonForm(const QString &title);
// The first four characters of the date when it has at least four.
std::optional<QString> trendingYearOfDate(const std::optional<QString> &date);

QList<TrendingTmdbRow> trendingMovieRows(const QList<TmdbMovie> &movies);
QList<TrendingTmdbRow> trendingShowRows(const QList<TmdbShow> &shows);

// Matches in trending order; two trending titles finding the same catalog title both match.
// Catalog rows without a positive id or with an empty name are left out.
QList<TrendingMatch> _matchTrendingMoviesInBackground(
    const QList<TrendingCatalogRow> &catalog, const QList<TrendingTmdbRow> &tmdb);
QList<TrendingMatch> _matchTrendingShowsInBackground(
    const QList<TrendingCatalogRow> &catalog, const QList<TrendingTmdbRow> &tmdb);

// A disk match: the trending position and the title's full canonical line, decoded.
template<typename T> struct TrendingDiskResult {
    int tmdbIndex = 0;
    T iptv;
};

struct TrendingDiskTiming {
    qint64 readMs = 0;
    qint64 matchMs = 0;
    qsizetype catalogRows = 0;
    bool fromScoring = false;
};

// The disk job: streams the scoring file (else the canonical file), matches, then reads the
// canonical lines of the matched ids only. Logs "[CATALOG] trending movies match: ...".
// A read failure throws.
QList<TrendingDiskResult<Movie>> _matchTrendingMoviesFromDisk(const CatalogFile &canonicalPath,
    const CatalogFile &scoringPath, const QList<TrendingTmdbRow> &tmdb, TrendingDiskTiming *timing = nullptr);
QList<TrendingDiskResult<Series>> _matchTrendingShowsFromDisk(const CatalogFile &canonicalPath,
    const CatalogFile &scoringPath, const QList<TrendingTmdbRow> &tmdb, TrendingDiskTiming *timing = nullptr);

// "v1|<size>|<mtime ms>|<ids joined by ','>"; size and time 0 when the file cannot be examined.
QString _trendingDiskSignature(const QString &canonicalPath, const QList<std::int64_t> &tmdbIds);

// Cache maps {"tmdb": ..., "iptv": ...} and their strict decoding (none for anything damaged).
QVariantMap _matchedTrendingMovieToCacheJson(const MatchedTrendingMovie &pair);
std::optional<MatchedTrendingMovie> _matchedTrendingMovieFromCacheJson(const QVariantMap &map);
QVariantMap _matchedTrendingShowToCacheJson(const MatchedTrendingShow &pair);
std::optional<MatchedTrendingShow> _matchedTrendingShowFromCacheJson(const QVariantMap &map);

// Drops pairs whose catalog copy speaks only languages foreign to the preferred ones.
QList<MatchedTrendingMovie> _filterWatchableTrendingMovies(
    const QList<MatchedTrendingMovie> &pairs, const QStringList &preferredLanguages);
QList<MatchedTrendingShow> _filterWatchableTrendingShows(
    const QList<MatchedTrendingShow> &pairs, const QStringList &preferredLanguages);

} // namespace orvanel
