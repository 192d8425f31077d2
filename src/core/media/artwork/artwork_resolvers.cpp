/*
 * Chooses posters, covers and backdrops for movies and series from the provided address, the
 * official enrichment data and the provider's catalog. The resolvers answer at once from cached
 * data, or load the provider's details for a better image. Official artwork lives in the scope as
 * one computed provider per key, and the variant providers build on it by asking the other copies
 * of a title. Addresses pass through cleanArtworkUrl before they are returned, and an unusable one
 * counts as missing, so the next candidate gets its turn.
 */
#include "core/media/artwork/artwork_resolvers.h"

#include "core/api/playlist_scoped_details.h"
#include "core/api/tmdb/enrichment_concurrency.h"
#include "core/catalog/title_normalizer.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/artwork/artwork_sources.h"
#include "core/media/artwork/artwork_urls.h"

#include <QPointer>

namespace orvanel {

namespace {

// The mark keeps a missing value apart from every real text: none gives "-", while the text "-"
// gives "=-".
QString optionalText(const std::optional<QString> &text)
{
    return text ? QStringLiteral("=") + *text : QStringLiteral("-");
}

QString optionalId(const std::optional<std::int64_t> &id)
{
    return id ? QStringLiteral("=") + QString::number(*id) : QStringLiteral("-");
}

// The first clean value among the candidates, in order.
std::optional<QString> firstClean(std::initializer_list<std::optional<QString>> candidates)
{
    // An address that fails cleaning does not end the search; the next candidate is tried.
    for (const std::optional<QString> &candidate : candidates) {
        if (auto clean = cleanArtworkUrl(candidate))
            return clean;
    }
    return std::nullopt;
}

std::optional<QString> officialPoster(const std::optional<EnrichedContent> &content)
{
    return content ? cleanArtworkUrl(content->posterUrl) : std::nullopt;
}

// The provided URL when it is a TMDB image, else official, provided, own image in that order.
std::optional<QString> initialArtwork(const std::optional<QString> &provided,
    const std::optional<EnrichedContent> &official, const std::optional<QString> &own)
{
    const std::optional<QString> cleanProvided = cleanArtworkUrl(provided);
    // Tested before the official artwork, so a TMDB image the caller already has is not swapped
    // for another one.
    if (isTmdbArtworkUrl(cleanProvided))
        return cleanProvided;
    return firstClean({officialPoster(official), cleanProvided, own});
}

} // namespace

QString VodMovieArtworkKey::toString() const
{
    // Title "Example" with id 12 and year 1999 gives "Example|=12|=1999"; with neither it gives
    // "Example|-|-".
    return title + QLatin1Char('|') + optionalId(tmdbId) + QLatin1Char('|') + optionalText(year);
}

VodMovieArtworkKey vodMovieArtworkKey(const Movie &movie)
{
    const NormalizedTitle normalized = normalizeVodTitle(movie.name);
    std::optional<QString> year = normalized.year;
    // A year found in the name wins over the catalog's field. Otherwise " 1999 " becomes "1999",
    // while blanks and "0" count as no year and so do not narrow the lookup.
    if (!year && movie.year) {
        const QString trimmed = movie.year->trimmed();
        if (!trimmed.isEmpty() && trimmed != QLatin1String("0"))
            year = trimmed;
    }
    return VodMovieArtworkKey {normalized.title, movie.tmdbId, year};
}

QString SeriesArtworkKey::toString() const
{
    return title + QLatin1Char('|') + optionalId(tmdbId);
}

SeriesArtworkKey seriesArtworkKey(const Series &series)
{
    QString title = normalizeVodTitle(series.name).title.trimmed();
    // A name that normalises to nothing falls back to its trimmed raw form, so that such series do
    // not all share one empty title in their keys.
    if (title.isEmpty())
        title = series.name.trimmed();
    return SeriesArtworkKey {title, series.tmdbId};
}

// --- Movies ---

VodArtworkResolver::VodArtworkResolver(
    std::shared_ptr<EnrichmentService> enrichment, VodInfoLoader vodInfoLoader, std::optional<QString> playlist)
    : m_enrichment(std::move(enrichment)), m_vodInfoLoader(std::move(vodInfoLoader)), m_playlist(std::move(playlist))
{
}

std::optional<QString> VodArtworkResolver::initialPosterFor(
    const Movie &movie, const std::optional<QString> &providedPosterUrl) const
{
    const std::optional<QString> provided = cleanArtworkUrl(providedPosterUrl);
    // A TMDB poster handed in wins without a look at the cache.
    if (isTmdbArtworkUrl(provided))
        return provided;
    return initialArtwork(provided, cachedOfficialFor(movie), movie.streamIcon);
}

std::optional<EnrichedContent> VodArtworkResolver::cachedOfficialFor(const Movie &movie) const
{
    if (!m_enrichment)
        return std::nullopt;
    const VodMovieArtworkKey key = vodMovieArtworkKey(movie);
    // Ids of zero or below are treated as absent. When the id finds nothing in the cache, the
    // title and year are still tried.
    if (key.tmdbId && *key.tmdbId > 0) {
        if (auto content = m_enrichment->cachedMovieByTmdbId(*key.tmdbId))
            return content;
    }
    return m_enrichment->cachedMovie(key.title, key.year);
}

QCoro::Task<std::optional<QString>> VodArtworkResolver::providerPosterFor(Movie movie) const
{
    if (!m_vodInfoLoader)
        co_return std::nullopt;
    // Copies: the resolver may be gone before the gate lets the load through.
    VodInfoLoader loader = m_vodInfoLoader;
    // The stream id is paired with the playlist the resolver was made with, not with whichever one
    // is open when the load finally runs.
    const TitleIdentity title {m_playlist, TitleKind::movie, movie.streamId};
    std::function<QCoro::Task<std::optional<QString>>()> job
        = [loader, title]() -> QCoro::Task<std::optional<QString>> {
        auto loading = loader(title);
        const std::optional<MovieInfo> info = co_await std::move(loading);
        co_return info ? cleanArtworkUrl(info->image) : std::nullopt;
    };
    // The load shares the gate of the official-artwork requests, so both kinds of work count
    // against the same limit.
    auto gated = EnrichmentConcurrency::run<std::optional<QString>>(std::move(job));
    co_return co_await std::move(gated);
}

// --- Series ---

SeriesArtworkResolver::SeriesArtworkResolver(
    std::shared_ptr<EnrichmentService> enrichment, SeriesInfoLoader seriesInfoLoader, std::optional<QString> playlist)
    : m_enrichment(std::move(enrichment)),
      m_seriesInfoLoader(std::move(seriesInfoLoader)),
      m_playlist(std::move(playlist))
{
}

std::optional<QString> SeriesArtworkResolver::initialCoverFor(
    const Series &series, const std::optional<QString> &providedCoverUrl) const
{
    const std::optional<QString> provided = cleanArtworkUrl(providedCoverUrl);
    // Returning here spares the cache lookup, whose result could not change the outcome.
    if (isTmdbArtworkUrl(provided))
        return provided;
    return initialArtwork(provided, cachedOfficialFor(series), series.cover);
}

std::optional<EnrichedContent> SeriesArtworkResolver::cachedOfficialFor(const Series &series) const
{
    if (!m_enrichment)
        return std::nullopt;
    const SeriesArtworkKey key = seriesArtworkKey(series);
    // As with movies, only a positive id is looked up, and a miss falls back to the title; series
    // are cached without a year.
    if (key.tmdbId && *key.tmdbId > 0) {
        if (auto content = m_enrichment->cachedSeriesByTmdbId(*key.tmdbId))
            return content;
    }
    return m_enrichment->cachedSeries(key.title);
}

QCoro::Task<std::optional<QString>> SeriesArtworkResolver::providerCoverFor(Series series) const
{
    if (!m_seriesInfoLoader)
        co_return std::nullopt;
    // The copy keeps the loader and what it captured alive in this frame during the wait, even if
    // the resolver is gone. Unlike the movie load, this one does not pass through the enrichment
    // gate.
    SeriesInfoLoader loader = m_seriesInfoLoader;
    const TitleIdentity title {m_playlist, TitleKind::series, series.seriesId};
    auto loading = loader(title);
    const std::optional<SeriesInfo> info = co_await std::move(loading);
    co_return info ? cleanArtworkUrl(info->series.cover) : std::nullopt;
}

// --- Providers ---

VodArtworkResolver vodArtworkResolverProvider(Scope &scope)
{
    // The loader may be copied out of the resolver and called late, so it holds the scope weakly
    // and looks the detail sources up at each call.
    QPointer<Scope> scopePtr(&scope);
    VodArtworkResolver::VodInfoLoader loader
        = [scopePtr](TitleIdentity title) -> QCoro::Task<std::optional<MovieInfo>> {
        if (!scopePtr)
            co_return std::nullopt;
        QPointer<VodDetailSources> sources(vodDetailSourcesProvider(*scopePtr));
        auto loading = sources->vodInfo(title);
        co_return co_await std::move(loading);
    };
    // The enrichment service and the open playlist are taken as they are now. A resolver kept
    // across a change of either goes on using the old ones, so get a new one per use.
    return VodArtworkResolver(enrichmentServiceProvider(scope)->service(), std::move(loader), openPlaylistOf(scope));
}

SeriesArtworkResolver seriesArtworkResolverProvider(Scope &scope)
{
    QPointer<Scope> scopePtr(&scope);
    SeriesArtworkResolver::SeriesInfoLoader loader
        = [scopePtr](TitleIdentity title) -> QCoro::Task<std::optional<SeriesInfo>> {
        if (!scopePtr)
            co_return std::nullopt;
        auto loading = seriesDetailSourcesProvider(*scopePtr)->seriesInfo(title);
        co_return co_await std::move(loading);
    };
    // The same snapshot as for movies: service and playlist are fixed here, while the detail
    // sources are found when the loader runs.
    return SeriesArtworkResolver(enrichmentServiceProvider(scope)->service(), std::move(loader), openPlaylistOf(scope));
}

namespace {

using EnrichJob = std::function<QCoro::Task<std::optional<EnrichedContent>>(EnrichmentService &)>;

// One official-artwork provider per key: the enrichment call inside the enrichment gate, on the
// service current when it runs; recomputed when the service changes.
EnrichmentProvider *officialFamily(Scope &scope, const QString &key, EnrichJob enrich)
{
    // The creation function may run with nothing of the caller left but what it captured, so the
    // enrichment call travels by value.
    return scopedComputedProvider<EnrichmentProvider>(scope, key, [enrich](Scope &owner) {
        EnrichmentServiceHolder *holder = enrichmentServiceProvider(owner);
        QPointer<EnrichmentServiceHolder> holderPtr(holder);
        auto *provider = new EnrichmentProvider(
            [holderPtr, enrich]() -> QCoro::Task<std::optional<EnrichedContent>> {
                if (!holderPtr)
                    co_return std::nullopt;
                // The service is read at each computation, and the job shares ownership of it, so
                // it stays alive in the gate's queue even if the holder moves on to another one.
                std::shared_ptr<EnrichmentService> service = holderPtr->service();
                std::function<QCoro::Task<std::optional<EnrichedContent>>()> job
                    = [service, enrich]() { return enrich(*service); };
                auto gated = EnrichmentConcurrency::run<std::optional<EnrichedContent>>(std::move(job));
                co_return co_await std::move(gated);
            },
            &owner);
        // Watching the holder is what makes the provider compute again with the new service; the
        // computation itself only reads it.
        provider->watch(holder, &EnrichmentServiceHolder::changed);
        return provider;
    });
}

} // namespace

EnrichmentProvider *vodOfficialMovieArtworkProvider(Scope &scope, const VodMovieArtworkKey &key)
{
    // The prefix keeps movie and series providers apart in the shared scope, where a film and a
    // show may have the same title and id.
    return officialFamily(scope, QStringLiteral("vodOfficialMovieArtworkProvider|") + key.toString(),
        [key](EnrichmentService &service) { return service.enrichMovie(key.title, key.year, key.tmdbId); });
}

EnrichmentProvider *seriesOfficialArtworkProvider(Scope &scope, const SeriesArtworkKey &key)
{
    return officialFamily(scope, QStringLiteral("seriesOfficialArtworkProvider|") + key.toString(),
        [key](EnrichmentService &service) { return service.enrichSeries(key.title, key.tmdbId); });
}

namespace {

// The official artwork of the first copies, asked one after the other while a piece is missing.
template<typename Copy, typename KeyOf, typename OfficialOf>
QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>> officialOfCopies(
    QPointer<Scope> scope, QList<Copy> copies, KeyOf keyOf, OfficialOf officialOf)
{
    std::optional<QString> poster;
    std::optional<QString> backdrop;
    // Caps the number of requests for a title with many copies; a copy that yields nothing still
    // uses up one of the places.
    const qsizetype asked = std::min<qsizetype>(copies.size(), kVariantOfficialArtworkCopies);
    // The copies are asked in turn, not at once, so that later requests can be saved. If the first
    // copy has only a poster, the second is asked for the backdrop and its own poster is ignored;
    // once both are found the loop ends.
    for (qsizetype i = 0; i < asked && (!poster || !backdrop); ++i) {
        // Tested on every turn because the scope can go away during the wait below; whatever was
        // found until then is still returned.
        if (!scope)
            break;
        // Read, not watched: a copy's artwork changing does not recompute the variant.
        EnrichmentProvider *provider = officialOf(*scope, keyOf(copies.at(i)));
        auto waiting = awaitProviderValue(provider);
        const std::optional<EnrichedContent> content = co_await std::move(waiting);
        if (!content)
            continue;
        if (!poster)
            poster = cleanArtworkUrl(content->posterUrl);
        if (!backdrop)
            backdrop = cleanArtworkUrl(content->backdropUrl);
    }
    co_return std::make_pair(poster, backdrop);
}

} // namespace

VodVariantArtworkProvider *vodVariantArtworkProvider(
    Scope &scope, const TitleIdentity &title, std::optional<std::int64_t> tmdbId)
{
    // The TMDB id is part of the key because it is also passed to the search for copies, so the
    // same title with another id may have other copies.
    const QString key
        = QStringLiteral("vodVariantArtworkProvider|") + title.key() + QLatin1Char('|') + optionalId(tmdbId);
    return scopedComputedProvider<VodVariantArtworkProvider>(scope, key, [title, tmdbId](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        VodDetailSources *sources = vodDetailSourcesProvider(owner);
        auto *provider = new VodVariantArtworkProvider(
            [scopePtr, title, tmdbId]() -> QCoro::Task<VodVariantArtwork> {
                if (!scopePtr)
                    co_return VodVariantArtwork {};
                // The sources are looked up again inside the computation, since the scope, held
                // weakly, may be gone when a later run starts.
                auto listing = vodDetailSourcesProvider(*scopePtr)->alternativeMovieSources(title, tmdbId);
                const QList<Movie> copies = co_await std::move(listing);
                std::optional<QString> providerPoster;
                std::optional<QString> providerBackdrop;
                // Poster and backdrop are picked separately, each from the first copy with a
                // usable address, so they may come from different copies.
                for (const Movie &copy : copies) {
                    if (!providerPoster)
                        providerPoster = cleanArtworkUrl(copy.streamIcon);
                    if (!providerBackdrop)
                        providerBackdrop = cleanArtworkUrl(copy.backdrop);
                }
                // Asked even when the copies already gave both pieces, because official artwork
                // takes precedence over the provider's.
                auto asking = officialOfCopies(scopePtr, copies, vodMovieArtworkKey, vodOfficialMovieArtworkProvider);
                const auto [poster, backdrop] = co_await std::move(asking);
                // The choice is made per piece: an official poster can stand beside a provider
                // backdrop when no official backdrop was found.
                co_return VodVariantArtwork {poster ? poster : providerPoster, backdrop ? backdrop : providerBackdrop};
            },
            &owner);
        // A change in the known alternatives recomputes the artwork, as the list of copies is read
        // only inside the computation.
        provider->watch(sources, &VodDetailSources::alternativesChanged);
        return provider;
    });
}

SeriesVariantArtworkProvider *seriesVariantArtworkProvider(Scope &scope, std::int64_t seriesId)
{
    // Kept per title: the next playlist's show of this id is another show.
    const QString key
        = QStringLiteral("seriesVariantArtworkProvider|") + openPlaylistTitle(scope, TitleKind::series, seriesId).key();
    return scopedComputedProvider<SeriesVariantArtworkProvider>(scope, key, [seriesId](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        SeriesDetailSources *sources = seriesDetailSourcesProvider(owner);
        auto *provider = new SeriesVariantArtworkProvider(
            [scopePtr, seriesId]() -> QCoro::Task<SeriesVariantArtwork> {
                if (!scopePtr)
                    co_return SeriesVariantArtwork {};
                // Copies are searched by series id alone, without the TMDB id that the movie
                // search also uses.
                auto listing = seriesDetailSourcesProvider(*scopePtr)->alternativeSeriesSources(seriesId);
                const QList<Series> copies = co_await std::move(listing);
                std::optional<QString> providerCover;
                std::optional<QString> providerBackdrop;
                // The same first-usable rule as for movies, with the series cover in place of the
                // stream icon.
                for (const Series &copy : copies) {
                    if (!providerCover)
                        providerCover = cleanArtworkUrl(copy.cover);
                    if (!providerBackdrop)
                        providerBackdrop = cleanArtworkUrl(copy.backdrop);
                }
                auto asking = officialOfCopies(scopePtr, copies, seriesArtworkKey, seriesOfficialArtworkProvider);
                const auto [cover, backdrop] = co_await std::move(asking);
                // The official cover and backdrop each win on their own, with the provider's piece
                // filling the gap; if neither exists the field stays empty.
                co_return SeriesVariantArtwork {cover ? cover : providerCover, backdrop ? backdrop : providerBackdrop};
            },
            &owner);
        provider->watch(sources, &SeriesDetailSources::alternativesChanged);
        return provider;
    });
}

// The scope is a plain reference, so it must be valid when the call is made; it is used only to
// find the provider, before the wait.
QCoro::Task<std::optional<QString>> resolveVodVariantPosterFallback(Scope &scope, Movie movie)
{
    // A card's movie is the open catalog's.
    VodVariantArtworkProvider *provider
        = vodVariantArtworkProvider(scope, openPlaylistTitle(scope, TitleKind::movie, movie.streamId), movie.tmdbId);
    auto waiting = awaitProviderValue(provider);
    // The result is a copy, so the provider is not needed once the wait is over.
    const VodVariantArtwork artwork = co_await std::move(waiting);
    co_return cleanArtworkUrl(artwork.poster);
}

QCoro::Task<std::optional<QString>> resolveSeriesVariantCoverFallback(Scope &scope, Series series)
{
    // The id is resolved against the playlist open at this moment, so call this only for a series
    // of the open catalog.
    SeriesVariantArtworkProvider *provider = seriesVariantArtworkProvider(scope, series.seriesId);
    auto waiting = awaitProviderValue(provider);
    const SeriesVariantArtwork artwork = co_await std::move(waiting);
    co_return cleanArtworkUrl(artwork.cover);
}

} // namespace orvanel
