#include "series_services.h"

#include "core/api/tmdb/enrichment_service.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

SeriesServices::SeriesServices(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope) { }

std::optional<QString> SeriesServices::initialCover(const Series &series) const
{
    if (initialCoverFor)
        return cleanArtworkUrl(initialCoverFor(series));
    return cleanArtworkUrl(series.cover);
}

namespace {

QCoro::Task<std::optional<QString>> officialCover(QPointer<Scope> scope, Series series)
{
    if (!scope)
        co_return std::nullopt;
    auto task = awaitProviderValue(seriesOfficialArtworkProvider(*scope, seriesArtworkKey(series)));
    const std::optional<EnrichedContent> content = co_await std::move(task);
    co_return content ? cleanArtworkUrl(content->posterUrl) : std::nullopt;
}

QCoro::Task<std::optional<QString>> providerCover(QPointer<Scope> scope, Series series)
{
    if (!scope)
        co_return std::nullopt;
    auto task = seriesArtworkResolverProvider(*scope).providerCoverFor(std::move(series));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<QString>> variantCover(QPointer<Scope> scope, Series series)
{
    if (!scope)
        co_return std::nullopt;
    auto task = resolveSeriesVariantCoverFallback(*scope, std::move(series));
    co_return co_await std::move(task);
}

} // namespace

void useSeriesArtworkResolvers(SeriesServices &services)
{
    Scope *scope = &services.scope();
    services.initialCoverFor
        = [scope](const Series &series) { return seriesArtworkResolverProvider(*scope).initialCoverFor(series); };
    services.providerCoverFor = [scope](Series series) { return providerCover(scope, std::move(series)); };
    services.officialCoverFor = [scope](Series series) { return officialCover(scope, std::move(series)); };
    services.variantCoverFor = [scope](Series series) { return variantCover(scope, std::move(series)); };
}

} // namespace orvanel
