/*
 * Wraps the artwork resolvers and providers in six coroutines, three for movies and three for
 * series, that take a weak scope pointer and their title by value. Each one checks the scope,
 * starts its lookup from it and then awaits the result. The three kinds ask the provider's own
 * details, the official artwork, or other copies of the title; they do not fall back on one
 * another, so the caller chooses the order.
 */
#include "core/media/artwork/artwork_lookups.h"

#include "core/api/tmdb/enrichment_service.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/utils/provider.h"

namespace orvanel {

QCoro::Task<std::optional<QString>> providerMoviePosterOf(QPointer<Scope> scope, Movie movie)
{
    if (!scope)
        co_return std::nullopt;
    // The resolver stays in the frame while the details load.
    const VodArtworkResolver resolver = vodArtworkResolverProvider(*scope);
    auto asking = resolver.providerPosterFor(std::move(movie));
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> officialMoviePosterOf(QPointer<Scope> scope, Movie movie)
{
    if (!scope)
        co_return std::nullopt;
    // The scope is used only to start the lookup, before the coroutine can suspend; nothing after
    // the wait touches it.
    auto asking = awaitProviderValue(vodOfficialMovieArtworkProvider(*scope, vodMovieArtworkKey(movie)));
    const std::optional<EnrichedContent> content = co_await std::move(asking);
    // Missing content and a poster address that does not survive cleaning both end as no poster.
    co_return content ? cleanArtworkUrl(content->posterUrl) : std::nullopt;
}

QCoro::Task<std::optional<QString>> variantMoviePosterOf(QPointer<Scope> scope, Movie movie)
{
    if (!scope)
        co_return std::nullopt;
    auto asking = resolveVodVariantPosterFallback(*scope, std::move(movie));
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> providerSeriesCoverOf(QPointer<Scope> scope, Series series)
{
    if (!scope)
        co_return std::nullopt;
    // Kept as a local so that the resolver lives in this frame until the cover has arrived.
    const SeriesArtworkResolver resolver = seriesArtworkResolverProvider(*scope);
    auto asking = resolver.providerCoverFor(std::move(series));
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> officialSeriesCoverOf(QPointer<Scope> scope, Series series)
{
    if (!scope)
        co_return std::nullopt;
    // The key comes from the normalised title and the TMDB id, so series that give the same key
    // share one provider.
    auto asking = awaitProviderValue(seriesOfficialArtworkProvider(*scope, seriesArtworkKey(series)));
    const std::optional<EnrichedContent> content = co_await std::move(asking);
    co_return content ? cleanArtworkUrl(content->posterUrl) : std::nullopt;
}

QCoro::Task<std::optional<QString>> variantSeriesCoverOf(QPointer<Scope> scope, Series series)
{
    if (!scope)
        co_return std::nullopt;
    auto asking = resolveSeriesVariantCoverFallback(*scope, std::move(series));
    co_return co_await std::move(asking);
}

} // namespace orvanel
