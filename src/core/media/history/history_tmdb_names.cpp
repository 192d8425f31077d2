/*
 * Turns cached TMDB content into the names the history's title rule compares with. Both entry
 * points build the same pair of lookups on the artwork resolvers and hand them to
 * historyTmdbNamesFor; they differ only in how the catalog's titles reach it.
 */
#include "core/media/history/history_tmdb_names.h"

#include "core/api/tmdb/enrichment_service.h"
#include "core/media/artwork/artwork_resolvers.h"

namespace orvanel {

namespace {

// A blank cached title counts as no name, so an entry is not compared with an empty one. Only the
// test trims: the title itself is passed on as cached.
std::optional<HistoryTmdbName> nameOf(const std::optional<EnrichedContent> &content)
{
    if (!content || content->title.trimmed().isEmpty())
        return std::nullopt;
    return HistoryTmdbName {content->title, content->year};
}

} // namespace

HistoryTmdbNameLookups cachedHistoryTmdbNameLookups(std::shared_ptr<EnrichmentService> enrichment)
{
    // The std::function members stay empty here, and calling an empty one throws, so whoever calls
    // a lookup has to test it first.
    if (!enrichment)
        return {};
    auto movies = std::make_shared<VodArtworkResolver>(enrichment, VodArtworkResolver::VodInfoLoader());
    auto series = std::make_shared<SeriesArtworkResolver>(enrichment, SeriesArtworkResolver::SeriesInfoLoader());
    HistoryTmdbNameLookups out;
    // Capturing the shared pointer keeps the resolver alive as long as a copy of the lookup
    // exists.
    out.movie = [movies](const Movie &movie) { return nameOf(movies->cachedOfficialFor(movie)); };
    out.series = [series](const Series &show) { return nameOf(series->cachedOfficialFor(show)); };
    return out;
}

HistoryTmdbNames cachedHistoryTmdbNames(const QList<QVariantMap> &entries, const QList<Movie> &movies,
    const QList<Series> &series, std::shared_ptr<EnrichmentService> enrichment)
{
    const HistoryTmdbNameLookups lookups = cachedHistoryTmdbNameLookups(std::move(enrichment));
    return historyTmdbNamesFor(entries, movies, series, lookups.movie, lookups.series);
}

HistoryTmdbNames cachedHistoryTmdbNames(const QList<QVariantMap> &entries, const QHash<qint64, Movie> &moviesById,
    const QHash<qint64, Series> &seriesById, std::shared_ptr<EnrichmentService> enrichment)
{
    const HistoryTmdbNameLookups lookups = cachedHistoryTmdbNameLookups(std::move(enrichment));
    return historyTmdbNamesFor(entries, moviesById, seriesById, lookups.movie, lookups.series);
}

} // namespace orvanel
