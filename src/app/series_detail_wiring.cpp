/*
 * Builds the object through which the series detail panes read and act on the open profile.
 * createSeriesDetailServices makes it and fills its function members with closures:
 * _installPlayback supplies history, favourites, links, queue and downloads, then the function
 * itself adds series info, artwork, trailer and opening checks. A read goes from a closure to a
 * provider of the scope, and many of them also hook that provider's change signal to the services'
 * own changed, so a pane that reads once is told to read again. The closures hold guarded pointers
 * to the scope and answer with an empty or loading value once it is gone.
 */
#include "series_detail_wiring.h"

#include "detail_wiring.h"

#include "core/api/playlist_scoped_details.h"
#include "core/api/xtream_service.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/history/continue_watching.h"
#include "core/media/history/history_title_identity.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/media/recommendations/detail_recommendations.h"
#include "core/offline/offline_downloads.h"
#include "core/offline/offline_paths.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/series/series_providers.h"
#include "core/trailers/trailer_resolution_service.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "shared/detail/series_detail_services.h"
#include "shared/detail/vod_detail_presentation.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/app_router.h"
#include "shared/utils/external_player.h"
#include "shared/widgets/app_snack_host.h"
#include "shared/widgets/artwork_color_extractor.h"
#include "shared/widgets/card_generation.h"
#include "shared/widgets/series/series_services.h"

#include <QPointer>

namespace orvanel {

namespace {

// A watched provider tells the open panes when its answer changes.
void _watch(SeriesDetailServices *services, ProviderBase *provider)
{
    // Readers call this on every read, so the connection must be unique: ten reads of one provider
    // still give one emission of changed per change. A null provider is passed over, which lets a
    // caller hand on a lookup that may not exist.
    if (provider)
        QObject::connect(
            provider, &ProviderBase::changed, services, &SeriesDetailServices::changed, Qt::UniqueConnection);
}

// A web address of the episode, for the actions that hand the stream to something else: the
// Xtream form for an Xtream playlist, the episode's own address for an M3U one.
QString _episodeLink(const XtreamService *service, const Episode &episode, std::int64_t episodeId, const QString &ext)
{
    // Without a service there is no playlist to form an address for, so the link is empty.
    if (!service)
        return {};
    const bool m3u = service->credential().isM3u();
    // The Xtream address is built just for an Xtream playlist; an M3U one passes an empty string
    // in its place and relies on the episode's directUrl.
    return _seriesEpisodeLink(m3u, m3u ? QString() : service->seriesStreamUrl(episodeId, ext), episode.directUrl);
}

} // namespace

// Picks the history entries that belong to one show's playlist. A show that names no playlist, or
// names the open one, takes the open playlist's entries; a show of another playlist goes through
// the strict filter below. With "A" open and a show of "B", entries written under "A" are dropped
// and those under "B" kept, in their original order.
QList<QVariantMap> _seriesDetailHistory(
    const QList<QVariantMap> &entries, const TitleIdentity &show, const std::optional<QString> &openPlaylist)
{
    if (!show.hasPlaylist() || show.isOf(openPlaylist))
        return historyEntriesOfPlaylist(entries, openPlaylist);
    // Another playlist's show: the entries written under it; one that names no playlist may be
    // the open playlist's show of the id.
    QList<QVariantMap> own;
    for (const QVariantMap &entry : entries) {
        if (historyEntryPlaylist(entry) == show.playlist)
            own.append(entry);
    }
    return own;
}

namespace {

// Fills the members that concern playing, history, favourites and downloads. Each closure that
// needs the scope tests the guard when it is called, because a pane can outlive the profile's
// scope. The plain services pointer is captured where needed because that object holds the
// closures itself.
void _installPlayback(SeriesDetailServices *services, QPointer<Scope> scopeGuard, QPointer<AppRouter> routerGuard)
{
    services->history = [services, scopeGuard](const TitleIdentity &show) -> QList<QVariantMap> {
        if (!scopeGuard)
            return {};
        auto *history = watchHistoryProvider(*scopeGuard);
        // The text form of connect is resolved by name at run time, so renaming either signal
        // compiles and then fails with no more than a warning. It has to be unique because this
        // closure runs on each read.
        QObject::connect(history, SIGNAL(changed()), services, SIGNAL(changed()), Qt::UniqueConnection);
        return _seriesDetailHistory(history->entries(), show, history->openPlaylist());
    };
    services->groupSeriesIds = [scopeGuard](const TitleIdentity &show) -> QSet<qint64> {
        // The variant index is the open catalog's: its ids name the open playlist's shows.
        if (!scopeGuard || !isAskedUnderOpenPlaylist(*scopeGuard, show))
            return {show.id};
        const SourceVariantIndexProvider *variants = seriesSourceVariantIndexProvider(*scopeGuard);
        // The index stays null both while the provider has no value and when its value holds
        // nothing, and the group lookup is then asked with a null index.
        const ContinueWatchingVariantIndex *index = nullptr;
        if (variants->value() && *variants->value())
            index = &**variants->value();
        return continueWatchingGroupIds(show.id, index);
    };
    // Favourites name the open playlist's titles: another playlist's show cannot be one here.
    services->seriesFavorite = [services, scopeGuard](const TitleIdentity &show) -> std::optional<bool> {
        // No value means the question does not apply to this show, which a caller can tell apart
        // from false, a show of the open playlist that is not a favourite.
        if (!scopeGuard || !isAskedUnderOpenPlaylist(*scopeGuard, show))
            return std::nullopt;
        auto *favorites = favoritesProvider(*scopeGuard);
        QObject::connect(favorites, SIGNAL(changed()), services, SIGNAL(changed()), Qt::UniqueConnection);
        return favorites->state().contains(openPlaylistTitle(*scopeGuard, TitleKind::series, show.id));
    };
    // Repeats the playlist check of seriesFavorite, because the favourite's key is built from the
    // open playlist and the bare id: without the check, show 7 of another playlist would toggle
    // the open playlist's show 7.
    services->toggleSeriesFavorite = [scopeGuard](const TitleIdentity &show) {
        if (scopeGuard && isAskedUnderOpenPlaylist(*scopeGuard, show))
            runDetached(
                favoritesProvider(*scopeGuard)->toggle(openPlaylistTitle(*scopeGuard, TitleKind::series, show.id)),
                QStringLiteral("toggle favourite"));
    };
    services->hasPlaybackService
        = [scopeGuard]() { return scopeGuard && xtreamServiceProvider(*scopeGuard)->service() != nullptr; };
    services->episodeStreamUrl = [scopeGuard](const Episode &episode, std::int64_t episodeId, const QString &ext) {
        return scopeGuard ? _episodeLink(xtreamServiceProvider(*scopeGuard)->service().get(), episode, episodeId, ext)
                          : QString();
    };
    // Copies the closure assigned just above, so it must come after it; placed earlier it would
    // copy an empty function.
    services->episodeLinkUrl = services->episodeStreamUrl;
    // hasPlaybackService and the link closures do not subscribe when read, so this one connection,
    // made at set-up, is what tells the panes that the service was replaced. It runs once per
    // services object and needs no unique flag.
    if (scopeGuard) {
        if (auto *xtream = xtreamServiceProvider(*scopeGuard))
            QObject::connect(xtream, &XtreamServiceNotifier::changed, services, &SeriesDetailServices::changed);
    }
    services->downloads = [services, scopeGuard]() -> QList<OfflineDownloadRecord> {
        if (!scopeGuard)
            return {};
        auto *downloads = offlineDownloadsProvider(*scopeGuard);
        QObject::connect(downloads, SIGNAL(changed()), services, SIGNAL(changed()), Qt::UniqueConnection);
        return downloads->state();
    };
    services->openPlaylist = [scopeGuard]() -> std::optional<QString> {
        return scopeGuard ? openOfflinePlaylistIdentity(*scopeGuard) : std::nullopt;
    };
    services->underOfflineRoot = [scopeGuard](const QString &path) {
        if (!scopeGuard)
            return false;
        return isPathUnderAnyOfflineRoot(path, offlineDownloadDirectoryProvider(*scopeGuard)->state());
    };
    // Finds an episode's TMDB data in two steps: first a TV id, then the media for that id. A
    // given id counts from 1 upwards; with none, or with 0, the series name is looked up instead.
    // While that lookup is unanswered the result is empty, and its change signal makes the pane
    // ask again, this time reaching the media step.
    services->episodeMedia = [services, scopeGuard](const QString &seriesName, std::optional<std::int64_t> tmdbId,
                                 int episode, int season) -> std::optional<EpisodeTmdbState> {
        if (!scopeGuard)
            return std::nullopt;
        std::optional<std::int64_t> tvId = tmdbId && *tmdbId >= 1 ? tmdbId : std::nullopt;
        if (!tvId) {
            auto *lookup = seriesTmdbTvIdForEpisodesProvider(*scopeGuard, seriesName);
            _watch(services, lookup);
            // Three tests in order: the lookup has answered, the answer holds an id, and the id is
            // at least 1. The order matters, as each test dereferences what the one before it
            // proved.
            if (lookup->value() && *lookup->value() && **lookup->value() >= 1)
                tvId = *lookup->value();
        }
        if (!tvId)
            return std::nullopt;
        // Episode comes before season here and in the closure's own parameters; both are plain
        // ints, so a swap would compile unnoticed.
        auto *media = episodeTmdbMediaProvider(*scopeGuard, episode, season, *tvId);
        _watch(services, media);
        EpisodeTmdbState state;
        state.value = media->value();
        state.loading = media->isLoading();
        state.failed = media->hasError();
        return state;
    };
    services->warmEpisodeQueueMedia
        = [services, scopeGuard](const SeriesInfo &info, std::optional<std::int64_t> tmdbId) {
              if (!scopeGuard)
                  return;
              // The lookup is made even when the id is known, since the queue entries below take
              // it as an argument.
              auto *lookup = seriesTmdbTvIdForEpisodesProvider(*scopeGuard, info.series.name);
              // A TV id found later warms again; the episodes' own answers rebuild nothing.
              if (!tmdbId || *tmdbId < 1)
                  _watch(services, lookup);
              // The queue's entries read the same lookups a play reads; making them starts them.
              for (const EpisodeInSeason &item : orderedEpisodesWithSeasonFlat(info))
                  SeriesEpisodeQueueEntry::forCatalogEpisode(
                      int(item.seasonNumber), item.episode, *scopeGuard, lookup, info.series.name, tmdbId);
          };
    // Replaces the playback queue with the whole series, or empties it when startIndex is
    // negative. The index is passed on unchanged beside entries built in the order of
    // orderedEpisodesWithSeasonFlat, so a caller must count in that flat order and not within a
    // season.
    services->startSeriesQueue = [scopeGuard](const SeriesInfo &info, std::optional<std::int64_t> tmdbId,
                                     const std::optional<QString> &poster, int startIndex) {
        if (!scopeGuard)
            return;
        auto *queue = seriesPlaybackQueueProvider(*scopeGuard);
        if (startIndex < 0) {
            queue->clear();
            return;
        }
        const auto *lookup = seriesTmdbTvIdForEpisodesProvider(*scopeGuard, info.series.name);
        QList<SeriesEpisodeQueueEntry> entries;
        for (const EpisodeInSeason &item : orderedEpisodesWithSeasonFlat(info)) {
            entries.append(SeriesEpisodeQueueEntry::forCatalogEpisode(
                int(item.seasonNumber), item.episode, *scopeGuard, lookup, info.series.name, tmdbId));
        }
        queue->startQueue(entries, poster, info.series.seriesId, info.series.name, startIndex);
    };
    // The router may be null from the start or go away later; in both cases the navigation is
    // dropped.
    services->pushLocation = [routerGuard](const QString &location) {
        if (routerGuard)
            routerGuard->push(location);
    };
    if (scopeGuard)
        services->playOffline = offlinePlayerOpener(*scopeGuard, routerGuard);
    services->copyStreamUrl = [services](const QString &url) { copyStreamUrlToClipboard(services, url); };
    services->openInExternalPlayer = [services](const QString &url) {
        runDetached(openStreamInExternalPlayer(services, url), QStringLiteral("outside player"));
    };
    services->startEpisodeDownload = [scopeGuard](std::int64_t episodeId, const QString &title, const QString &ext,
                                         const std::optional<QString> &poster, std::int64_t seriesId,
                                         const QString &seriesName, const QString &url) {
        if (!scopeGuard)
            return;
        auto *downloads = offlineDownloadsProvider(*scopeGuard);
        // A start that the downloads refuse says why.
        QObject::connect(downloads, &OfflineDownloadsNotifier::startRefused, &AppSnackHost::instance(),
            &AppSnackHost::show, Qt::UniqueConnection);
        runDetached(downloads->startSeriesEpisodeDownload(episodeId, title, ext, poster, seriesId, seriesName, url),
            QStringLiteral("start download"));
    };
    services->cancelDownload = [scopeGuard](const QString &key) {
        if (scopeGuard)
            runDetached(offlineDownloadsProvider(*scopeGuard)->cancelDownload(key), QStringLiteral("cancel download"));
    };
    services->removeDownload = [scopeGuard](const QString &key) {
        if (scopeGuard)
            runDetached(offlineDownloadsProvider(*scopeGuard)->removeDownload(key), QStringLiteral("remove download"));
    };
    // Unlike the detached actions this returns a task, so the caller can wait until the removal
    // has ended. The scope is used before the first suspension and not after it, so a profile that
    // closes meanwhile is not touched on resuming.
    services->clearSeriesProgress = [scopeGuard](TitleIdentity show, QSet<qint64> copies) -> QCoro::Task<> {
        if (!scopeGuard)
            co_return;
        auto task = watchHistoryProvider(*scopeGuard)->removeSeriesGroup(std::move(show), std::move(copies));
        co_await std::move(task);
    };
}

} // namespace

// Returns an object owned by `parent`; with a null parent the caller owns it. Scope and router are
// merely observed and may be destroyed first.
SeriesDetailServices *createSeriesDetailServices(Scope &scope, AppRouter *router, QObject *parent)
{
    auto *services = new SeriesDetailServices(parent);
    QPointer<Scope> scopeGuard(&scope);
    _installPlayback(services, scopeGuard, QPointer<AppRouter>(router));

    // Has three kinds of answer. A scope that is gone reads as loading, not as an error; a title
    // that is no series, or not one of the open playlist, gets the untouched default state without
    // a provider being asked, since its id could name a different show here; otherwise the
    // provider's value, loading flag and error are copied.
    services->seriesInfo = [services, scopeGuard](const TitleIdentity &show) -> SeriesInfoState {
        SeriesInfoState state;
        if (!scopeGuard) {
            state.loading = true;
            return state;
        }
        if (show.kind != TitleKind::series || !isAskedUnderOpenPlaylist(*scopeGuard, show))
            return state;
        auto *provider = seriesInfoProvider(*scopeGuard, show.id);
        _watch(services, provider);
        state.value = provider->value();
        state.loading = provider->isLoading();
        if (provider->hasError())
            state.error = provider->errorText();
        return state;
    };
    services->officialArtwork = [services, scopeGuard](const SeriesArtworkKey &key) -> std::optional<EnrichedContent> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = seriesOfficialArtworkProvider(*scopeGuard, key);
        _watch(services, provider);
        // No provider, no answer yet and an answer without artwork all come out as an empty
        // result.
        return provider && provider->value() ? *provider->value() : std::nullopt;
    };
    services->variantArtwork = [services, scopeGuard](std::int64_t seriesId) -> std::optional<SeriesVariantArtwork> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = seriesVariantArtworkProvider(*scopeGuard, seriesId);
        _watch(services, provider);
        return provider->value();
    };
    // The two optional layers carry different news: an empty outer one means the lookup is still
    // running, a filled outer one with an empty inner one means it settled without an id. An id of
    // 42 fills both.
    services->resolvedTmdbId
        = [services, scopeGuard](const QString &title) -> std::optional<std::optional<std::int64_t>> {
        if (!scopeGuard)
            return std::nullopt;
        auto *provider = resolvedSeriesTmdbIdProvider(*scopeGuard, title);
        _watch(services, provider);
        // A reload that still holds its earlier value does not count as running, so a known id
        // does not vanish while it refreshes.
        if (provider->isLoading() && !provider->hasValue())
            return std::nullopt;
        // A failed lookup settles as "no id", so the trailer falls back to the title.
        return provider->value().value_or(std::nullopt);
    };
    services->trailer
        = [services, scopeGuard](std::optional<std::int64_t> tmdbId, const QString &title) -> SeriesTrailerState {
        if (!scopeGuard)
            return {{}, true};
        // The content language is part of the key, so the same title under another language is a
        // separate lookup.
        const TrailerResolutionKey key {
            TrailerMediaType::series, tmdbId, tmdbContentLanguageProvider(*scopeGuard)->state(), title, std::nullopt};
        auto *provider = youtubeTrailerResolutionProvider(*scopeGuard, key);
        _watch(services, provider);
        SeriesTrailerState state;
        state.loading = provider->isLoading() && !provider->hasValue();
        const auto resolved = provider->value() ? *provider->value() : std::nullopt;
        // A resolution whose key is not valid is reported as no trailer, with loading already
        // false once the lookup has ended.
        if (resolved && resolved->hasValidKey())
            state.value = ResolvedSeriesTrailer {resolved->key, resolved->youtubeUri()};
        return state;
    };
    services->prefetchSeries = [services](const Series &series) {
        // Reading starts the lookups, so the pane usually finds them under way.
        const QString cover = series.cover.value_or(QString()).trimmed();
        // Covers that are empty or not an http(s) address are not sent to the colour extractor;
        // the lookups below still start.
        if (cover.startsWith(QLatin1String("http://")) || cover.startsWith(QLatin1String("https://")))
            artworkColorExtractor().prefetch(tmdbImagePaletteUrl(cover), false);
        // Another playlist's download asks no provider for its id (seriesInfo refuses it).
        services->seriesInfo(shownSeriesIdentity(series, services->downloads(), services->openPlaylist()));
        // The returned value is dropped on purpose: the call is made for starting the lookup and
        // subscribing to it.
        services->officialArtwork(seriesArtworkKey(series));
    };
    // This token and mayOpen work as a pair: a caller takes a generation here and shows it to
    // mayOpen before opening. Once the scope is gone the token is a default one and mayOpen
    // answers false.
    services->openGeneration
        = [scopeGuard]() { return scopeGuard ? handOverCardGeneration(*scopeGuard) : CardGeneration(); };
    services->mayOpen
        = [scopeGuard](const CardGeneration &generation) { return scopeGuard && cardMayOpen(scopeGuard, generation); };
    return services;
}

// The handler is stored in `series` but acts on `detail`, which may be destroyed first; the guard
// then turns a later click into nothing. The list and the position travel together as the dialog's
// sequence.
void connectSeriesDetailDialog(SeriesServices &series, SeriesDetailServices &detail)
{
    QPointer<SeriesDetailServices> guard(&detail);
    series.showSeriesDetailDialog = [guard](const Series &shown, const QList<Series> &items, int index) {
        if (guard)
            guard->showSeriesDetailDialog(shown, SeriesDetailSequence {items, index});
    };
}

} // namespace orvanel
