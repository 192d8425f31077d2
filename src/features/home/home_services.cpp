/*
 * Binds the home page's artwork functions to the resolvers of one application scope. Two of them
 * answer at once with an optional address, and the other six return tasks.
 */
#include "home_services.h"

#include "core/media/artwork/artwork_lookups.h"
#include "core/media/artwork/artwork_resolvers.h"

#include <QPointer>

namespace orvanel {

// The scope is borrowed, not owned, and must outlive every call to scope(), which dereferences it
// unchecked.
HomeServices::HomeServices(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope) { }

void useHomeArtworkResolvers(HomeServices &services)
{
    // The functions can be copied and called after the scope has gone; the guarded pointer then
    // turns the immediate lookups into an empty result.
    QPointer<Scope> scope(&services.scope());
    services.initialPosterFor = [scope](const Movie &movie) -> std::optional<QString> {
        return scope ? vodArtworkResolverProvider(*scope).initialPosterFor(movie) : std::nullopt;
    };
    services.initialCoverFor = [scope](const Series &series) -> std::optional<QString> {
        return scope ? seriesArtworkResolverProvider(*scope).initialCoverFor(series) : std::nullopt;
    };
    // The title is taken by value and moved on, so the task does not depend on the caller's
    // object.
    services.providerPosterFor = [scope](Movie movie) { return providerMoviePosterOf(scope, std::move(movie)); };
    services.officialPosterFor = [scope](Movie movie) { return officialMoviePosterOf(scope, std::move(movie)); };
    services.variantPosterFor = [scope](Movie movie) { return variantMoviePosterOf(scope, std::move(movie)); };
    services.providerCoverFor = [scope](Series series) { return providerSeriesCoverOf(scope, std::move(series)); };
    services.officialCoverFor = [scope](Series series) { return officialSeriesCoverOf(scope, std::move(series)); };
    services.variantCoverFor = [scope](Series series) { return variantSeriesCoverOf(scope, std::move(series)); };
}

} // namespace orvanel
