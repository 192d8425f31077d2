#include "home_services.h"

#include "core/api/tmdb/enrichment_service.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

HomeServices::HomeServices(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope) { }

namespace {

QCoro::Task<std::optional<QString>> officialMoviePoster(QPointer<Scope> scope, Movie movie)
{
    if (!scope)
        co_return std::nullopt;
    auto task = awaitProviderValue(vodOfficialMovieArtworkProvider(*scope, vodMovieArtworkKey(movie)));
    const std::optional<EnrichedContent> content = co_await std::move(task);
    co_return content ? cleanArtworkUrl(content->posterUrl) : std::nullopt;
}

QCoro::Task<std::optional<QString>> providerMoviePoster(QPointer<Scope> scope, Movie movie)
{
    if (!scope)
        co_return std::nullopt;
    auto task = vodArtworkResolverProvider(*scope).providerPosterFor(std::move(movie));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<QString>> variantMoviePoster(QPointer<Scope> scope, Movie movie)
{
    if (!scope)
        co_return std::nullopt;
    auto task = resolveVodVariantPosterFallback(*scope, std::move(movie));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<QString>> officialSeriesCover(QPointer<Scope> scope, Series series)
{
    if (!scope)
        co_return std::nullopt;
    auto task = awaitProviderValue(seriesOfficialArtworkProvider(*scope, seriesArtworkKey(series)));
    const std::optional<EnrichedContent> content = co_await std::move(task);
    co_return content ? cleanArtworkUrl(content->posterUrl) : std::nullopt;
}

QCoro::Task<std::optional<QString>> providerSeriesCover(QPointer<Scope> scope, Series series)
{
    if (!scope)
        co_return std::nullopt;
    auto task = seriesArtworkResolverProvider(*scope).providerCoverFor(std::move(series));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<QString>> variantSeriesCover(QPointer<Scope> scope, Series series)
{
    if (!scope)
        co_return std::nullopt;
    auto task = resolveSeriesVariantCoverFallback(*scope, std::move(series));
    co_return co_await std::move(task);
}

} // namespace

void useHomeArtworkResolvers(HomeServices &services)
{
    QPointer<Scope> scope(&services.scope());
    services.initialPosterFor = [scope](const Movie &movie) -> std::optional<QString> {
        return scope ? vodArtworkResolverProvider(*scope).initialPosterFor(movie) : std::nullopt;
    };
    services.initialCoverFor = [scope](const Series &series) -> std::optional<QString> {
        return scope ? seriesArtworkResolverProvider(*scope).initialCoverFor(series) : std::nullopt;
    };
    services.providerPosterFor = [scope](Movie movie) { return providerMoviePoster(scope, std::move(movie)); };
    services.officialPosterFor = [scope](Movie movie) { return officialMoviePoster(scope, std::move(movie)); };
    services.variantPosterFor = [scope](Movie movie) { return variantMoviePoster(scope, std::move(movie)); };
    services.providerCoverFor = [scope](Series series) { return providerSeriesCover(scope, std::move(series)); };
    services.officialCoverFor = [scope](Series series) { return officialSeriesCover(scope, std::move(series)); };
    services.variantCoverFor = [scope](Series series) { return variantSeriesCover(scope, std::move(series)); };
}

} // namespace orvanel
