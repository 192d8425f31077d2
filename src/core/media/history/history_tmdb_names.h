#pragma once

// The TMDB names the enrichment cache already holds for the open catalog's titles, as the title
// rule of the history reads them (historyTmdbNamesFor): a title sent or played from a card of a
// trending title or a recommendation was named by TMDB.

#include "core/media/history/history_title_match.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvanel {

class EnrichmentService;

struct HistoryTmdbNameLookups {
    std::function<std::optional<HistoryTmdbName>(const Movie &)> movie;
    std::function<std::optional<HistoryTmdbName>(const Series &)> series;
};

// Cache reads only: no request is ever made. Empty lookups without a service.
HistoryTmdbNameLookups cachedHistoryTmdbNameLookups(std::shared_ptr<EnrichmentService> enrichment);

// historyTmdbNamesFor over the enrichment cache, from the catalog's lists or from its titles
// under the entries' ids.
HistoryTmdbNames cachedHistoryTmdbNames(const QList<QVariantMap> &entries, const QList<Movie> &movies,
    const QList<Series> &series, std::shared_ptr<EnrichmentService> enrichment);
HistoryTmdbNames cachedHistoryTmdbNames(const QList<QVariantMap> &entries, const QHash<qint64, Movie> &moviesById,
    const QHash<qint64, Series> &seriesById, std::shared_ptr<EnrichmentService> enrichment);

} // namespace orvanel
