/*
 * Poster lookups run through two replaceable functions on the service object: one answers at once,
 * the other returns a coroutine task. useEnrichmentPosters fills both from the same scope. The
 * task goes through the shared concurrency limiter, so it may start late and looks at the scope
 * again before using it.
 */
#include "vod_services.h"

#include "core/api/tmdb/enrichment_concurrency.h"
#include "core/api/tmdb/enrichment_service.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

VodServices::VodServices(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope) { }

std::optional<QString> VodServices::initialPoster(const Movie &movie) const
{
    // Both branches clean the address, so a blank result from the function gives no poster; it
    // does not fall back to the stream icon.
    if (initialPosterFor)
        return cleanPosterUrl(initialPosterFor(movie));
    return cleanPosterUrl(movie.streamIcon);
}

std::optional<QString> cleanPosterUrl(const std::optional<QString> &url)
{
    return cleanArtworkUrl(url);
}

namespace {

// The scope may be gone by the time a queued enrichment runs (the application closing).
QCoro::Task<std::optional<QString>> enrichedPosterNow(QPointer<Scope> scope, Movie movie)
{
    if (!scope)
        co_return std::nullopt;
    // Held in the coroutine frame, this shared pointer keeps the service alive while the
    // enrichment is awaited.
    const std::shared_ptr<EnrichmentService> service = enrichmentServiceProvider(*scope)->service();
    if (!service)
        co_return std::nullopt;
    auto task = service->enrichMovie(movie.name, movie.year, movie.tmdbId);
    const std::optional<EnrichedContent> content = co_await std::move(task);
    co_return content ? content->posterUrl : std::nullopt;
}

// At most two enrichments at once, like every other one.
QCoro::Task<std::optional<QString>> enrichedPoster(Scope *scope, Movie movie)
{
    // The job owns its copy of the movie and a weak pointer to the scope, since it can wait in the
    // queue.
    std::function<QCoro::Task<std::optional<QString>>()> job
        = [scope = QPointer<Scope>(scope), movie] { return enrichedPosterNow(scope, movie); };
    auto task = EnrichmentConcurrency::run<std::optional<QString>>(std::move(job));
    co_return co_await std::move(task);
}

} // namespace

void useEnrichmentPosters(VodServices &services)
{
    Scope *scope = &services.scope();
    services.initialPosterFor = [scope](const Movie &movie) -> std::optional<QString> {
        return vodArtworkResolverProvider(*scope).initialPosterFor(movie);
    };
    services.officialPosterFor = [scope](Movie movie) { return enrichedPoster(scope, std::move(movie)); };
}

} // namespace orvanel
