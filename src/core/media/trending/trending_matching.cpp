/*
 * Pairs trending titles with catalog titles by normalized name and year, and reports each match as
 * a list position plus a catalog id. Movies and shows share the same templates, with small
 * specializations for what differs, and the exported functions pick the type. The disk job goes
 * over the catalog twice: first as light rows to match on, then for the full lines of the matched
 * ids. The remaining functions turn matched pairs into cache maps and back, and drop pairs in a
 * foreign language.
 */
#include "core/media/trending/trending_matching.h"

#include "core/catalog/grouping/title_match_index.h"
#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog/title_normalizer.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/utils/json.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>

namespace orvanel {

Q_LOGGING_CATEGORY(lcTrending, "orvanel.catalog.trending")

QString trendingComparisonForm(const QString &title)
{
    // The same key the title-match index builds for catalog names.
    return normalizeForComparison(title);
}

std::optional<QString> trendingYearOfDate(const std::optional<QString> &date)
{
    // The date is cut, not parsed: "2024-05-01" gives "2024", while a missing date or "202" gives
    // none.
    if (!date || date->size() < 4)
        return std::nullopt;
    return date->left(4);
}

QList<TrendingTmdbRow> trendingMovieRows(const QList<TmdbMovie> &movies)
{
    QList<TrendingTmdbRow> rows;
    rows.reserve(movies.size());
    // The index is the position in the list passed in and the only way back from a match to its
    // TMDB record, so the same list in the same order must be used for that lookup.
    for (qsizetype i = 0; i < movies.size(); ++i)
        rows.append(TrendingTmdbRow {int(i), movies.at(i).title, trendingYearOfDate(movies.at(i).releaseDate)});
    return rows;
}

QList<TrendingTmdbRow> trendingShowRows(const QList<TmdbShow> &shows)
{
    QList<TrendingTmdbRow> rows;
    rows.reserve(shows.size());
    // As for movies, a show's position in this list is what a match later refers to.
    for (qsizetype i = 0; i < shows.size(); ++i)
        rows.append(TrendingTmdbRow {int(i), shows.at(i).name, trendingYearOfDate(shows.at(i).firstAirDate)});
    return rows;
}

namespace {

template<typename T> T bareTitle(const TrendingCatalogRow &row);
// Only id, name and year are filled and the other fields keep their defaults, so the result serves
// for matching and is not a full record.
template<> Movie bareTitle<Movie>(const TrendingCatalogRow &row)
{
    Movie movie;
    movie.streamId = row.id;
    movie.name = row.name;
    movie.year = row.year;
    return movie;
}
template<> Series bareTitle<Series>(const TrendingCatalogRow &row)
{
    Series series;
    series.seriesId = row.id;
    series.name = row.name;
    series.year = row.year;
    return series;
}

// Lets the templates read the id without knowing which field holds it.
std::int64_t idOf(const Movie &movie)
{
    return movie.streamId;
}
std::int64_t idOf(const Series &series)
{
    return series.seriesId;
}

CatalogMovieTitleMatchIndex buildIndex(const QList<Movie> &titles)
{
    return CatalogMovieTitleMatchIndex::fromMovies(titles);
}
CatalogSeriesTitleMatchIndex buildIndex(const QList<Series> &titles)
{
    return CatalogSeriesTitleMatchIndex::fromSeries(titles);
}

template<typename T>
QList<TrendingMatch> matchRows(const QList<TrendingCatalogRow> &catalog, const QList<TrendingTmdbRow> &tmdb)
{
    QList<T> titles;
    titles.reserve(catalog.size());
    for (const TrendingCatalogRow &row : catalog) {
        // 0 is the default id of a row, and the cache decoding below refuses ids that are not
        // positive too.
        if (row.id > 0 && !row.name.isEmpty())
            titles.append(bareTitle<T>(row));
    }
    const auto index = buildIndex(titles);
    QList<TrendingMatch> matches;
    for (const TrendingTmdbRow &row : tmdb) {
        // -1 is the default of a row that was never given a list position.
        if (row.index < 0)
            continue;
        // A row without a year is still looked up, with none as its year. A title that finds
        // nothing adds nothing: of rows 0, 1 and 2 with only 0 and 2 found, the result has two
        // matches, with tmdbIndex 0 and 2.
        if (const auto found = index.findMatch(trendingComparisonForm(row.title), row.year))
            matches.append(TrendingMatch {row.index, idOf(*found)});
    }
    return matches;
}

// What the disk job needs besides the type: the word for its log line and the field that holds the
// id in a canonical line.
template<typename T> struct DiskKind;
template<> struct DiskKind<Movie> {
    static constexpr const char *word = "movies";
    static QString idField() { return QStringLiteral("stream_id"); }
};
template<> struct DiskKind<Series> {
    static constexpr const char *word = "shows";
    static QString idField() { return QStringLiteral("series_id"); }
};

// There can be fewer results than matches, because a match whose canonical line cannot be used is
// dropped; those left keep the trending order.
template<typename T>
QList<TrendingDiskResult<T>> matchFromDisk(const CatalogFile &canonicalPath, const CatalogFile &scoringPath,
    const QList<TrendingTmdbRow> &tmdb, TrendingDiskTiming *timing)
{
    QElapsedTimer clock;
    clock.start();
    QList<TrendingCatalogRow> catalog;
    // Each line is reduced to id, name and year at once, so the full titles of a large catalog are
    // not held in memory together.
    readCatalogScoringJsonl(canonicalPath, scoringPath, [&catalog](const json::Value &map) {
        const T title = T::discoveryFields(map);
        catalog.append(TrendingCatalogRow {idOf(title), title.name, title.year});
        return true;
    });
    // restart returns the time so far and sets the clock back to zero, so the elapsed below covers
    // the matching alone.
    const qint64 readMs = clock.restart();
    const QList<TrendingMatch> matches = matchRows<T>(catalog, tmdb);
    const qint64 matchMs = clock.elapsed();
    // Worked out after the read, for the log and the timing alone; it has no part in which file
    // was read.
    const bool fromScoring = !scoringPath.isEmpty() && QFileInfo::exists(scoringPath.path());
    qCInfo(lcTrending).noquote() << QStringLiteral(
        "[CATALOG] trending %1 match: read=%2ms match=%3ms catalog=%4 source=%5")
                                        .arg(QLatin1String(DiskKind<T>::word))
                                        .arg(readMs)
                                        .arg(matchMs)
                                        .arg(catalog.size())
                                        .arg(fromScoring ? QStringLiteral("scoring") : QStringLiteral("canonical"));
    if (timing)
        *timing = TrendingDiskTiming {readMs, matchMs, catalog.size(), fromScoring};
    QList<TrendingDiskResult<T>> results;
    // Without a match there is no id to look for, so the second read is skipped.
    if (matches.isEmpty())
        return results;
    QSet<std::int64_t> ids;
    for (const TrendingMatch &match : matches)
        ids.insert(match.iptvId);
    const auto lines = readCatalogJsonlByIds(canonicalPath, DiskKind<T>::idField(), ids);
    for (const TrendingMatch &match : matches) {
        // An id whose line was not found gives an empty value here, which the next test skips.
        const auto line = lines.value(match.iptvId);
        if (!line || !line->IsObject())
            continue;
        results.append(TrendingDiskResult<T> {match.tmdbIndex, T::fromJson(*line)});
    }
    return results;
}

// Text that does not parse becomes an invalid QVariant, which documentOf later refuses because it
// is not a map.
QVariant jsonVariant(const QByteArray &json)
{
    const std::optional<json::Document> doc = json::parse(json);
    return doc ? json::toVariant(*doc) : QVariant();
}

// The map as a JSON document, or none when it is not a map.
std::optional<json::Document> documentOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    json::Document doc;
    // The document's own allocator is used, so the values placed in it live exactly as long as it
    // does.
    json::fromVariant(value, doc, doc.GetAllocator());
    return doc;
}

template<typename Tmdb, typename Iptv> std::optional<std::pair<Tmdb, Iptv>> decodePair(const QVariantMap &map)
{
    const std::optional<json::Document> tmdbDoc = documentOf(map.value(QStringLiteral("tmdb")));
    const std::optional<json::Document> iptvDoc = documentOf(map.value(QStringLiteral("iptv")));
    // Half a pair is of no use, so one missing or malformed side drops both.
    if (!tmdbDoc || !iptvDoc)
        return std::nullopt;
    try {
        return std::make_pair(Tmdb::fromJson(*tmdbDoc), Iptv::fromJson(*iptvDoc));
    } catch (const std::exception &) {
        // A decoding failure becomes none here, so a reader of a stored list can skip the damaged
        // entry and keep the others.
        return std::nullopt;
    }
}

template<typename Pair, typename SignalsOf>
QList<Pair> filterWatchable(const QList<Pair> &pairs, const QStringList &preferredLanguages, SignalsOf signalsOf)
{
    if (pairs.isEmpty())
        return pairs;
    QList<Pair> kept;
    for (const Pair &pair : pairs) {
        // Only the class foreign drops a pair; every other outcome of the classification keeps it.
        if (classifyCatalogComprehension(signalsOf(pair.iptv), preferredLanguages) != CatalogComprehension::foreign)
            kept.append(pair);
    }
    return kept;
}

} // namespace

QList<TrendingMatch> _matchTrendingMoviesInBackground(
    const QList<TrendingCatalogRow> &catalog, const QList<TrendingTmdbRow> &tmdb)
{
    return matchRows<Movie>(catalog, tmdb);
}

QList<TrendingMatch> _matchTrendingShowsInBackground(
    const QList<TrendingCatalogRow> &catalog, const QList<TrendingTmdbRow> &tmdb)
{
    return matchRows<Series>(catalog, tmdb);
}

QList<TrendingDiskResult<Movie>> _matchTrendingMoviesFromDisk(const CatalogFile &canonicalPath,
    const CatalogFile &scoringPath, const QList<TrendingTmdbRow> &tmdb, TrendingDiskTiming *timing)
{
    return matchFromDisk<Movie>(canonicalPath, scoringPath, tmdb, timing);
}

QList<TrendingDiskResult<Series>> _matchTrendingShowsFromDisk(const CatalogFile &canonicalPath,
    const CatalogFile &scoringPath, const QList<TrendingTmdbRow> &tmdb, TrendingDiskTiming *timing)
{
    return matchFromDisk<Series>(canonicalPath, scoringPath, tmdb, timing);
}

// Size and time stand in for the file's content, which is not read. The order of the ids counts,
// as stored pairs follow the trending order. A file of 1000 bytes modified at 5000 with ids 12 and
// 7 gives "v1|1000|5000|12,7", and with 7 and 12 another signature.
QString _trendingDiskSignature(const QString &canonicalPath, const QList<std::int64_t> &tmdbIds)
{
    const QFileInfo info(canonicalPath);
    qint64 size = 0;
    qint64 modified = 0;
    if (info.exists()) {
        size = info.size();
        modified = info.lastModified().toMSecsSinceEpoch();
    }
    QStringList ids;
    ids.reserve(tmdbIds.size());
    for (const std::int64_t id : tmdbIds)
        ids.append(QString::number(id));
    return QStringLiteral("v1|%1|%2|%3").arg(size).arg(modified).arg(ids.join(QLatin1Char(',')));
}

QVariantMap _matchedTrendingMovieToCacheJson(const MatchedTrendingMovie &pair)
{
    // toJson gives text; it is parsed again so that the cache map holds nested values instead of a
    // string.
    return QVariantMap {{QStringLiteral("tmdb"), jsonVariant(pair.tmdb.toJson())},
        {QStringLiteral("iptv"), jsonVariant(pair.iptv.toJson())}};
}

std::optional<MatchedTrendingMovie> _matchedTrendingMovieFromCacheJson(const QVariantMap &map)
{
    const auto decoded = decodePair<TmdbMovie, Movie>(map);
    // A record can decode and still be unusable, so both ids must be positive and the TMDB title
    // must hold more than spaces.
    if (!decoded || decoded->first.id <= 0 || decoded->first.title.trimmed().isEmpty() || decoded->second.streamId <= 0)
        return std::nullopt;
    return MatchedTrendingMovie {decoded->first, decoded->second};
}

QVariantMap _matchedTrendingShowToCacheJson(const MatchedTrendingShow &pair)
{
    return QVariantMap {{QStringLiteral("tmdb"), jsonVariant(pair.tmdb.toJson())},
        {QStringLiteral("iptv"), jsonVariant(pair.iptv.toJson())}};
}

std::optional<MatchedTrendingShow> _matchedTrendingShowFromCacheJson(const QVariantMap &map)
{
    const auto decoded = decodePair<TmdbShow, Series>(map);
    // The same checks as for movies, on the show's name and the series id.
    if (!decoded || decoded->first.id <= 0 || decoded->first.name.trimmed().isEmpty() || decoded->second.seriesId <= 0)
        return std::nullopt;
    return MatchedTrendingShow {decoded->first, decoded->second};
}

QList<MatchedTrendingMovie> _filterWatchableTrendingMovies(
    const QList<MatchedTrendingMovie> &pairs, const QStringList &preferredLanguages)
{
    // A movie's container extension is judged along with its name; a show has only its name to go
    // by.
    return filterWatchable(pairs, preferredLanguages,
        [](const Movie &movie) { return detectCatalogVariantSignals(movie.name, movie.containerExtension); });
}

QList<MatchedTrendingShow> _filterWatchableTrendingShows(
    const QList<MatchedTrendingShow> &pairs, const QStringList &preferredLanguages)
{
    return filterWatchable(
        pairs, preferredLanguages, [](const Series &series) { return detectCatalogVariantSignals(series.name); });
}

} // namespace orvanel
