/*
 * Connects the detail panes to the catalog, artwork, history, favourites and download providers by
 * filling one object with callbacks. Typically a reading callback checks that the scope still
 * lives, fetches the provider for its key, subscribes the services object to it and returns what
 * is known now, without waiting. When the provider changes, the services object emits its own
 * change signal and a pane can read again. Scope and router are captured as guarded pointers, so
 * the callbacks can be kept longer than either of them.
 */
#include "detail_wiring.h"

#include "core/api/xtream_service.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/artwork/artwork_lookups.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/media/person/person_catalog.h"
#include "core/media/recommendations/detail_recommendations.h"
#include "core/offline/offline_downloads.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/series/series_alternative_sources.h"
#include "core/trailers/trailer_resolution_service.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "core/vod/vod_alternative_sources.h"
#include "core/vod/vod_catalog_providers.h"
#include "core/vod/vod_detail_credits.h"
#include "shared/detail/detail_services.h"
#include "shared/router/app_router.h"
#include "shared/utils/external_player.h"
#include "shared/utils/safe_url_launch.h"
#include "shared/widgets/app_snack_host.h"
#include "shared/widgets/card_generation.h"
#include "shared/widgets/vod_services.h"

#include <QPointer>

namespace orvanel {

namespace {

// A watched provider tells the open panes when its answer changes.
void _watch(DetailServices *services, QObject *provider)
{
    // The connection is made by signal name because the provider arrives as a plain QObject, whose
    // class declares no `changed`. Reads repeat, so the unique flag matters: ten reads of one
    // provider leave one connection and one signal for each change, not ten.
    if (provider)
        QObject::connect(provider, SIGNAL(changed()), services, SIGNAL(changed()), Qt::UniqueConnection);
}

// The person page's tile images through the artwork resolvers.
void _installPersonTileImages(DetailServices *services, QPointer<Scope> scopeGuard)
{
    // Answers at once, unlike the provider, official and variant lookups below that go through
    // helper functions. With the scope gone there is no resolver to ask, and the film's own icon
    // address is cleaned and used instead.
    services->initialMoviePoster = [scopeGuard](const Movie &movie) -> std::optional<QString> {
        return scopeGuard ? vodArtworkResolverProvider(*scopeGuard).initialPosterFor(movie, std::nullopt)
                          : cleanArtworkUrl(movie.streamIcon);
    };
    services->providerMoviePoster = [scopeGuard](Movie movie) { return providerMoviePosterOf(scopeGuard, movie); };
    services->officialMoviePoster = [scopeGuard](Movie movie) { return officialMoviePosterOf(scopeGuard, movie); };
    services->variantMoviePoster = [scopeGuard](Movie movie) { return variantMoviePosterOf(scopeGuard, movie); };
    services->initialSeriesCover = [scopeGuard](const Series &series) -> std::optional<QString> {
        return scopeGuard ? seriesArtworkResolverProvider(*scopeGuard).initialCoverFor(series)
                          : cleanArtworkUrl(series.cover);
    };
    services->providerSeriesCover = [scopeGuard](Series series) { return providerSeriesCoverOf(scopeGuard, series); };
    services->officialSeriesCover = [scopeGuard](Series series) { return officialSeriesCoverOf(scopeGuard, series); };
    services->variantSeriesCover = [scopeGuard](Series series) { return variantSeriesCoverOf(scopeGuard, series); };
}

// The open profile's download of `title` (named `name`), the first completed one when
// `completed`.
std::optional<OfflineDownloadRecord> _downloadOf(
    const TitleIdentity &title, const QString &name, const QList<OfflineDownloadRecord> &records, bool completed)
{
    for (const OfflineDownloadRecord &record : records) {
        // The first match in list order wins. For one title with a running record followed by a
        // completed one, `completed` set to true skips the first and returns the second, while
        // false returns the running one.
        if ((!completed || record.isCompleted()) && offlineDownloadPairsWith(record, title, name))
            return record;
    }
    return std::nullopt;
}

// Merges two kinds of nothing: an outer null, when the provider holds no value, and an inner null,
// when it holds a value that says nothing was found. Use it only where the pane need not tell them
// apart; searchedTmdbId and the credits callbacks keep both levels.
template<typename T> std::optional<T> _flatten(const std::optional<std::optional<T>> &value)
{
    return value ? *value : std::nullopt;
}

} // namespace

// The returned function may be stored and called much later, so it holds guarded pointers instead
// of the reference and the raw pointer it was given.
std::function<void(const OfflinePlaybackArgs &)> offlinePlayerOpener(Scope &scope, AppRouter *router)
{
    return [scopeGuard = QPointer<Scope>(&scope), routerGuard = QPointer<AppRouter>(router)](
               const OfflinePlaybackArgs &args) {
        if (!scopeGuard || !routerGuard)
            return;
        offlineDownloadsProvider(*scopeGuard)
            ->pushOfflinePlayer(args, [routerGuard](const QString &location, const QVariant &extra) {
                // Checked a second time because the router can go between the request and the
                // moment the downloads notifier calls back.
                if (routerGuard)
                    routerGuard->push(location, extra);
            });
    };
}

DetailServices *createDetailServices(Scope &scope, AppRouter *router, QObject *parent)
{
    // The parent owns the result. The lambdas below capture this object as a plain pointer, which
    // holds because they are stored in the object itself; a copy of one kept elsewhere must not
    // outlive it.
    auto *services = new DetailServices(parent);
    QPointer<Scope> scopeGuard(&scope);
    QPointer<AppRouter> routerGuard(router);

    services->officialArtwork
        = [services, scopeGuard](const VodMovieArtworkKey &key) -> std::optional<EnrichedContent> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = vodOfficialMovieArtworkProvider(*scopeGuard, key);
        _watch(services, provider);
        // This lookup may give no provider at all, so the pointer is tested before the read; that
        // case and an unanswered lookup both come out as null.
        return provider ? _flatten(provider->value()) : std::nullopt;
    };
    services->vodInfo = [services, scopeGuard](qint64 streamId) -> std::optional<MovieInfo> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = vodInfoProvider(*scopeGuard, streamId);
        _watch(services, provider);
        return _flatten(provider->value());
    };
    services->movieTitle = [scopeGuard](const Movie &movie) -> TitleIdentity {
        // Without the scope neither the downloads nor the open playlist can be consulted, so the
        // identity is built from the stream id alone.
        if (!scopeGuard)
            return TitleIdentity {std::nullopt, TitleKind::movie, movie.streamId};
        return offlineShownMovieIdentity(
            movie, offlineDownloadsProvider(*scopeGuard)->state(), openOfflinePlaylistIdentity(*scopeGuard));
    };
    services->variantArtwork = [services, scopeGuard](const TitleIdentity &title,
                                   std::optional<qint64> tmdbId) -> std::optional<VodVariantArtwork> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = vodVariantArtworkProvider(*scopeGuard, title, tmdbId);
        _watch(services, provider);
        return provider->value();
    };
    services->searchedTmdbId
        = [services, scopeGuard](const VodMovieArtworkKey &key) -> std::optional<std::optional<qint64>> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = resolvedMovieTmdbIdProvider(*scopeGuard, key.title, key.year);
        _watch(services, provider);
        // The two levels stay apart here. An outer null means that the search has no answer yet;
        // an outer value holding null means that it answered without finding an id. Flattening
        // them would make a fruitless search look like one still running.
        if (!provider->hasValue())
            return std::nullopt;
        return std::optional<qint64>(*provider->value());
    };
    services->youtubeTrailer
        = [services, scopeGuard](TrailerMediaType type, std::optional<qint64> tmdbId, const QString &title,
              const std::optional<QString> &yearText) -> std::optional<ResolvedYoutubeTrailer> {
        if (!scopeGuard)
            return std::nullopt;
        // The content language is part of the key, so the first read after a language change asks
        // for another resolution instead of repeating the trailer found for the old language.
        const TrailerResolutionKey key {
            type, tmdbId, tmdbContentLanguageProvider(*scopeGuard)->state(), title, yearText};
        auto *provider = youtubeTrailerResolutionProvider(*scopeGuard, key);
        _watch(services, provider);
        return _flatten(provider->value());
    };
    services->movieCredits = [services, scopeGuard](const QString &title, const std::optional<QString> &year,
                                 std::optional<qint64> tmdbId) -> std::optional<std::optional<QList<QVariantMap>>> {
        if (!scopeGuard)
            return std::nullopt;
        // Usable ids start at 1. An id of 25 is looked up directly and the title and year are
        // ignored; a null, 0 or negative id falls back to the search by title and year.
        auto *provider = tmdbId && *tmdbId >= 1 ? movieCreditsByTmdbIdProvider(*scopeGuard, *tmdbId)
                                                : _movieCreditsProvider(*scopeGuard, title, year);
        _watch(services, provider);
        // Only a first load counts as waiting. A reload that still holds its earlier value passes
        // this test, so credits already on screen stay there while it runs.
        if (provider->isLoading() && !provider->hasValue())
            return std::nullopt;
        // With no value at this point the lookup is not running, as after a failure. The fallback
        // is then an empty inner optional, which the return wraps in a filled outer one: the pane
        // hears that there are no credits, not that it should keep waiting.
        return provider->value().value_or(std::nullopt);
    };
    services->movieRecommendations
        = [services, scopeGuard](qint64 tmdbId) -> std::optional<QList<MatchedRecommendedMovie>> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = matchedMovieRecommendationsProvider(*scopeGuard, tmdbId);
        _watch(services, provider);
        // The error is tested first, so a failure gives null even if an earlier list is still
        // held. An empty list is a value and is passed on as such, which lets a pane tell no
        // matches from no answer.
        if (provider->hasError() || !provider->hasValue())
            return std::nullopt;
        return *provider->value();
    };
    // Asks the same provider with the same id as movieRecommendations, so the generation belongs
    // to the run that produced the listed cards. It does not subscribe; reading the list does
    // that.
    services->movieRecommendationsGeneration = [scopeGuard](qint64 tmdbId) -> CardGeneration {
        return scopeGuard ? cardGenerationOf(*scopeGuard, matchedMovieRecommendationsProvider(*scopeGuard, tmdbId))
                          : CardGeneration {};
    };
    services->alternativeSources = [services, scopeGuard](const TitleIdentity &title,
                                       std::optional<qint64> tmdbId) -> std::optional<QList<AlternativeSource>> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = alternativeMovieSourcesProvider(*scopeGuard, title, tmdbId);
        _watch(services, provider);
        if (provider->hasError() || !provider->hasValue())
            return std::nullopt;
        return *provider->value();
    };
    services->seriesCredits = [services, scopeGuard](const QString &name,
                                  std::optional<qint64> tmdbId) -> std::optional<std::optional<QList<QVariantMap>>> {
        if (!scopeGuard)
            return std::nullopt;
        // The same id rule as for films, but the fallback searches by name alone, without a year.
        auto *provider = tmdbId && *tmdbId >= 1 ? seriesCreditsByTmdbIdProvider(*scopeGuard, *tmdbId)
                                                : _seriesCreditsProvider(*scopeGuard, name);
        _watch(services, provider);
        if (provider->isLoading() && !provider->hasValue())
            return std::nullopt;
        // As with the film credits, a lookup that stopped without a value gives an inner null, not
        // an outer one.
        return provider->value().value_or(std::nullopt);
    };
    services->showRecommendations
        = [services, scopeGuard](qint64 tmdbId) -> std::optional<QList<MatchedRecommendedShow>> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = matchedShowRecommendationsProvider(*scopeGuard, tmdbId);
        _watch(services, provider);
        if (provider->hasError() || !provider->hasValue())
            return std::nullopt;
        return *provider->value();
    };
    services->showRecommendationsGeneration = [scopeGuard](qint64 tmdbId) -> CardGeneration {
        return scopeGuard ? cardGenerationOf(*scopeGuard, matchedShowRecommendationsProvider(*scopeGuard, tmdbId))
                          : CardGeneration {};
    };
    services->alternativeSeriesSources
        = [services, scopeGuard](const TitleIdentity &show) -> std::optional<QList<AlternativeSeriesSource>> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = alternativeSeriesSourcesProvider(*scopeGuard, show);
        _watch(services, provider);
        if (provider->hasError() || !provider->hasValue())
            return std::nullopt;
        return *provider->value();
    };
    services->seriesOfficialPoster = [services, scopeGuard](const Series &series) -> std::optional<QString> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = seriesOfficialArtworkProvider(*scopeGuard, seriesArtworkKey(series));
        _watch(services, provider);
        // Null can come from three places: no provider for this series, no artwork content, or a
        // poster address of which cleaning leaves nothing.
        const auto content = provider ? _flatten(provider->value()) : std::nullopt;
        return content ? cleanArtworkUrl(content->posterUrl) : std::nullopt;
    };
    services->personCatalog = [services, scopeGuard](qint64 personId, const QString &name) -> PersonCatalogState {
        // The first flag says that the answer is pending, the second that the lookup failed. A
        // missing scope is reported as pending, not as a failure.
        if (!scopeGuard)
            return {true, false, {}};
        auto *provider = personCatalogMatchesProvider(*scopeGuard, personId, name);
        _watch(services, provider);
        // Both this test and the next one need the loading to be over, so a reload hides an
        // earlier list or error and falls through to the pending state. The credits callbacks
        // differ: they keep showing the old value. When a value and an error are both present, the
        // value wins.
        if (provider->hasValue() && !provider->isLoading())
            return {false, false, *provider->value()};
        if (provider->hasError() && !provider->isLoading())
            return {false, true, {}};
        return {true, false, {}};
    };
    services->personCatalogGeneration = [scopeGuard](qint64 personId, const QString &name) -> CardGeneration {
        return scopeGuard ? cardGenerationOf(*scopeGuard, personCatalogMatchesProvider(*scopeGuard, personId, name))
                          : CardGeneration {};
    };
    _installPersonTileImages(services, scopeGuard);
    services->openTrailer = [](QUrl url) -> QCoro::Task<bool> {
        if (!isWebAddress(url))
            co_return false;
        // The fully encoded form keeps escapes intact; the default text form would, for example,
        // turn %20 back into a plain space.
        co_return co_await launchUrlRobust(url.toString(QUrl::FullyEncoded));
    };
    // Goes through the object's own callbacks and drops their answers, so it also subscribes to
    // the providers it starts. movieDownload is assigned further down, which works because it is
    // looked up when this runs, not when it is defined.
    services->prefetchMovie = [services](const Movie &movie) {
        // Reading starts the lookups, so the pane usually finds them done.
        services->officialArtwork(vodMovieArtworkKey(movie));
        // Another playlist's download asks no provider for its id.
        if (!services->isAnotherPlaylistsDownload(services->movieDownload(services->movieTitle(movie), movie.name)))
            services->vodInfo(movie.streamId);
    };
    services->hasPlaybackService
        = [scopeGuard]() -> bool { return scopeGuard && xtreamServiceProvider(*scopeGuard)->service() != nullptr; };
    services->movieStreamUrl = [scopeGuard](qint64 streamId, const QString &extension) -> QString {
        if (!scopeGuard)
            return {};
        const auto service = xtreamServiceProvider(*scopeGuard)->service();
        // The service is tested before its credential is read. No service and an M3U credential
        // both give an empty string, so callers have to treat empty as having no address for this
        // stream id.
        return service && !service->credential().isM3u() ? service->movieStreamUrl(streamId, extension) : QString();
    };
    // hasPlaybackService and movieStreamUrl read this notifier without subscribing, so it is
    // connected once here. Without this, a pane would not be told when the service appears or is
    // replaced.
    if (auto *xtream = xtreamServiceProvider(scope))
        QObject::connect(xtream, &XtreamServiceNotifier::changed, services, &DetailServices::changed);
    services->history = [services, scopeGuard]() -> QList<QVariantMap> {
        if (!scopeGuard)
            return {};
        auto *history = watchHistoryProvider(*scopeGuard);
        _watch(services, history);
        return history->entries();
    };
    services->isFavorite = [services, scopeGuard](const TitleIdentity &title) -> bool {
        if (!scopeGuard)
            return false;
        auto *favorites = favoritesProvider(*scopeGuard);
        _watch(services, favorites);
        return favorites->isFavorite(title);
    };
    // The toggle runs detached and hands nothing back. A pane learns the new state by reading
    // isFavorite again, which subscribes to the same notifier.
    services->toggleMovieFavorite = [scopeGuard](const TitleIdentity &title) {
        if (scopeGuard)
            runDetached(favoritesProvider(*scopeGuard)->toggle(title), QStringLiteral("toggle favourite"));
    };
    services->copyStreamUrl = [services](const QString &url) { copyStreamUrlToClipboard(services, url); };
    services->openInExternalPlayer = [services](const QString &url) {
        runDetached(openStreamInExternalPlayer(services, url), QStringLiteral("outside player"));
    };
    services->completedDownloadPath
        = [services, scopeGuard](const TitleIdentity &title, const QString &name) -> std::optional<QString> {
        if (!scopeGuard)
            return std::nullopt;
        auto *downloads = offlineDownloadsProvider(*scopeGuard);
        _watch(services, downloads);
        // Only completed records are considered, so a download still under way gives null, as does
        // a completed record without a stored path.
        const auto record = _downloadOf(title, name, downloads->state(), true);
        return record ? record->localPath : std::nullopt;
    };
    services->movieDownload = [services, scopeGuard](const TitleIdentity &title,
                                  const QString &name) -> std::optional<OfflineDownloadRecord> {
        if (!scopeGuard)
            return std::nullopt;
        auto *downloads = offlineDownloadsProvider(*scopeGuard);
        _watch(services, downloads);
        // Unfinished records match too, unlike in completedDownloadPath, so a pane can find a
        // download that is still under way.
        return _downloadOf(title, name, downloads->state(), false);
    };
    services->openPlaylistIdentity = [scopeGuard]() -> std::optional<QString> {
        return scopeGuard ? openOfflinePlaylistIdentity(*scopeGuard) : std::nullopt;
    };
    services->startMovieDownload = [scopeGuard](const Movie &movie, const QString &extension, const QString &url) {
        if (!scopeGuard)
            return;
        auto *downloads = offlineDownloadsProvider(*scopeGuard);
        // A start that the downloads refuse says why.
        QObject::connect(downloads, &OfflineDownloadsNotifier::startRefused, &AppSnackHost::instance(),
            &AppSnackHost::show, Qt::UniqueConnection);
        // Started only after the connection above, since a refusal given straight away would
        // otherwise find no listener. The unique flag there keeps a second start from showing one
        // refusal twice.
        runDetached(downloads->startVodDownload(extension, movie, url), QStringLiteral("start download"));
    };
    services->cancelDownload = [scopeGuard](const QString &innerKey) {
        if (scopeGuard)
            runDetached(
                offlineDownloadsProvider(*scopeGuard)->cancelDownload(innerKey), QStringLiteral("cancel download"));
    };
    services->removeDownload = [scopeGuard](const QString &innerKey) {
        if (scopeGuard)
            runDetached(
                offlineDownloadsProvider(*scopeGuard)->removeDownload(innerKey), QStringLiteral("remove download"));
    };
    // The opener is built once and kept inside this callback. It carries its own guards for scope
    // and router, so no check is needed here.
    services->playOfflineFile = [open = offlinePlayerOpener(scope, router)](const Movie &movie,
                                    const QString &localPath, const std::optional<QString> &poster, qint64 resumeMs) {
        open(OfflinePlaybackArgs(localPath, QStringLiteral("movie"), movie.streamId, movie.name, poster, resumeMs));
    };
    services->pushLocation = [routerGuard](const QString &location) {
        if (routerGuard)
            routerGuard->push(location);
    };
    services->openGeneration
        = [scopeGuard]() { return scopeGuard ? handOverCardGeneration(*scopeGuard) : CardGeneration(); };
    // Takes back a generation such as openGeneration or the list callbacks gave out. Once the
    // scope is gone the answer is no, whatever the generation.
    services->mayOpen
        = [scopeGuard](const CardGeneration &generation) { return scopeGuard && cardMayOpen(scopeGuard, generation); };
    return services;
}

// The callback is stored in `vod` but acts on `detail`, and neither owns the other. The guard
// makes a request that comes after `detail` is destroyed do nothing.
void connectVodDetailDialog(VodServices &vod, DetailServices &detail)
{
    QPointer<DetailServices> guard(&detail);
    vod.showVodDetailDialog = [guard](const Movie &movie, const QList<Movie> &items, int index) {
        // The list and the index travel together as one sequence. The index is passed on
        // unchecked, so the caller must give one that fits the list.
        if (guard)
            guard->showVodDetailDialog(movie, MovieDetailSequence {items, index});
    };
}

} // namespace orvanel
