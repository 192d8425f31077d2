/*
 * Supplies series tiles with a first cover and binds the later cover lookups to the application
 * scope.
 */
#include "series_services.h"

#include "core/media/artwork/artwork_lookups.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_urls.h"

namespace orvanel {

SeriesServices::SeriesServices(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope) { }

std::optional<QString> SeriesServices::initialCover(const Series &series) const
{
    // An installed resolver decides alone: if it finds nothing, series.cover is not tried.
    if (initialCoverFor)
        return cleanArtworkUrl(initialCoverFor(series));
    return cleanArtworkUrl(series.cover);
}

void useSeriesArtworkResolvers(SeriesServices &services)
{
    // The lambdas hold the scope pointer rather than the services object, so the scope must
    // outlive every call made through them.
    Scope *scope = &services.scope();
    services.initialCoverFor
        = [scope](const Series &series) { return seriesArtworkResolverProvider(*scope).initialCoverFor(series); };
    services.providerCoverFor = [scope](Series series) { return providerSeriesCoverOf(scope, std::move(series)); };
    services.officialCoverFor = [scope](Series series) { return officialSeriesCoverOf(scope, std::move(series)); };
    services.variantCoverFor = [scope](Series series) { return variantSeriesCoverOf(scope, std::move(series)); };
}

} // namespace orvanel
