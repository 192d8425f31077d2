/*
 * Builds the movie lists, the category list and single-movie details as providers kept in a Scope,
 * each made on first request and found again by its key. buildVodStreams is the centre: it reads
 * the selected pill, takes a category from its shard file or else picks from the raw catalog, and
 * passes the result through rawOrCanonical. With no pill selected it hands on the canonical
 * catalog as it is. Inputs are watched and copied before the first suspension, so one run works on
 * one set of values. Long loops yield to the event loop, while shard reads and large groupings run
 * as separate jobs.
 */
#include "core/vod/vod_catalog_providers.h"

#include "core/vod/vod_alternative_sources.h"

#include "core/api/playlist_scoped_details.h"
#include "core/api/xtream_service.h"
#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/media/artwork/artwork_sources.h"
#include "core/models/category_order.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/preferences/state_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"

#include <QHash>
#include <QPointer>

namespace orvanel {

void SelectedVodCategoryNotifier::set(std::optional<QString> value)
{
    if (value == m_state)
        return;
    // The new value is stored before the signal goes out, so a slot that calls state() already
    // sees it.
    m_state = std::move(value);
    Q_EMIT changed();
}

// The first key is computed here without a signal, so a reader must take state() once and then
// follow changed(). The downloads notifier is only borrowed, and recompute() reads it again on
// each of its signals.
VodDownloadIdsKeyNotifier::VodDownloadIdsKeyNotifier(OfflineDownloadsNotifier *downloads, QObject *parent)
    : QObject(parent), m_downloads(downloads)
{
    connect(downloads, &OfflineDownloadsNotifier::changed, this, &VodDownloadIdsKeyNotifier::recompute);
    m_state = _visibleVodDownloadIdsKey(downloads->state());
}

void VodDownloadIdsKeyNotifier::recompute()
{
    // The key depends on ids and their order, not on progress or status. A record that moves from
    // 12% to 13% gives the same text and stops at the comparison, while a newly queued film or a
    // reordered list changes the text and is announced.
    QString key = _visibleVodDownloadIdsKey(m_downloads->state());
    if (key == m_state)
        return;
    m_state = std::move(key);
    Q_EMIT changed();
}

bool _visibleInVodDownloadsCategory(const OfflineDownloadRecord &record)
{
    return record.isCompleted() || record.status == QLatin1String("downloading")
        || record.status == QLatin1String("queued");
}

QString _visibleVodDownloadIdsKey(const QList<OfflineDownloadRecord> &records)
{
    // One entry per record key: two playlists' downloads under one id are two films.
    QSet<QString> seen;
    QStringList ids;
    for (const OfflineDownloadRecord &record : records) {
        if (record.contentKind != QLatin1String("vod") || !_visibleInVodDownloadsCategory(record))
            continue;
        const QString key = record.innerKey();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Records are told apart by their key but written as the bare stream id, so one id can
        // appear twice: films numbered 5 from two playlists give "5,5". Readers of the key must
        // accept repeats.
        ids.append(QString::number(record.streamId));
    }
    return ids.join(u',');
}

QList<Movie> _withDownloadedMovies(const QList<Movie> &fromCatalog, const QList<std::int64_t> &ids,
    const QList<OfflineDownloadRecord> &records, const std::optional<QString> &openPlaylist)
{
    // Holds pointers into `fromCatalog`, which must stay unmodified while the map is in use.
    // Repeated ids collapse to one entry, so a movie picked twice because its id stood twice in
    // the key does no harm here.
    QHash<std::int64_t, const Movie *> catalog;
    for (const Movie &movie : fromCatalog)
        catalog.insert(movie.streamId, &movie);
    const QSet<std::int64_t> wanted(ids.cbegin(), ids.cend());
    QSet<QString> seenKeys;
    QSet<std::int64_t> listedFromCatalog;
    QList<Movie> movies;
    for (const OfflineDownloadRecord &record : records) {
        if (record.contentKind != QLatin1String("vod") || !_visibleInVodDownloadsCategory(record)
            || !wanted.contains(record.streamId) || seenKeys.contains(record.innerKey()))
            continue;
        // Marked before the movie is looked up, so a later record with the same key is skipped
        // even when this one ends up adding nothing.
        seenKeys.insert(record.innerKey());
        // The catalog's movie only when it is the downloaded one: another playlist's ids may
        // name other films.
        const Movie *movie = catalog.value(record.streamId);
        // Sharing a stream id is not enough: the record must also pair with the open playlist's
        // title and the movie's name. Say id 5 is downloaded from two playlists and the open
        // catalog has a 5 as well. The record that pairs yields the catalog's movie, and the
        // other, if completed, yields the film built from its own record.
        if (movie
            && offlineDownloadPairsWith(
                record, TitleIdentity {openPlaylist, TitleKind::movie, movie->streamId}, movie->name)) {
            // Two records with different keys can both pair with one catalog movie, which must
            // still be listed once.
            if (!listedFromCatalog.contains(movie->streamId)) {
                listedFromCatalog.insert(movie->streamId);
                movies.append(*movie);
            }
        } else if (record.isCompleted()) {
            // Unfinished ones need the catalog's movie.
            movies.append(offlineDownloadMovie(record));
        }
    }
    return movies;
}

// Reverses the joining in _visibleVodDownloadIdsKey, keeping order and repeats: "12,7,12" gives
// 12, 7, 12. An empty key splits into one empty piece, which fails to parse, so the result is an
// empty list and not a list holding 0.
QList<std::int64_t> _decodeDownloadIdsKey(const QString &key)
{
    QList<std::int64_t> ids;
    for (const QStringView piece : QStringView(key).split(u',')) {
        bool ok = false;
        const qlonglong id = piece.toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

// "vod_42" gives 42, while a key with another prefix or a non-numeric rest is passed over. The
// result is a set, so the order of the favourites pill comes from the catalog it filters.
QSet<std::int64_t> _favoriteVodIds(const QSet<QString> &keys)
{
    static const QString prefix = QStringLiteral("vod_");
    QSet<std::int64_t> ids;
    for (const QString &key : keys) {
        if (!key.startsWith(prefix))
            continue;
        bool ok = false;
        const qlonglong id = QStringView(key).mid(prefix.size()).toLongLong(&ok);
        if (ok)
            ids.insert(id);
    }
    return ids;
}

namespace {

// The movies that `keep` accepts, in order, letting the event loop run every 750 movies.
QCoro::Task<QList<Movie>> keepCooperatively(QList<Movie> movies, std::function<bool(const Movie &)> keep)
{
    QList<Movie> out;
    qsizetype examined = 0;
    // The list and the predicate are taken by value and so live in the coroutine's frame across
    // each suspension. Iterating through as_const keeps the list from detaching, which would copy
    // it if it is shared.
    for (const Movie &movie : std::as_const(movies)) {
        if (keep(movie))
            out.append(movie);
        // Counts movies examined, not movies kept, so a filter that matches almost nothing still
        // yields. A list of 1600 pauses after 750 and after 1500.
        if (++examined % kVodYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return out;
}

// Runs on the background job started by _shardMoviesForCategory, so it touches only its argument
// and its own list. It catches nothing itself: errors are handled by that caller.
QList<Movie> readShardNow(const CatalogFile &path)
{
    QList<Movie> movies;
    readCatalogJsonl(path, [&movies](const json::Value &map) {
        movies.append(Movie::fromJson(map));
        return true;
    });
    return movies;
}

// Bundles both inputs of canonicalMovies into one value, because the gated job takes a function
// and a single argument. It owns its copies, so the job does not depend on the coroutine that
// started it.
struct CategoryGrouping {
    QList<Movie> movies;
    CatalogProfilePreferences preferences;
};

QList<Movie> groupCategory(CategoryGrouping request)
{
    return canonicalMovies(request.movies, request.preferences);
}

// The last step for every pill's picked movies. With raw sources switched on in the profile the
// list goes back untouched, one entry per provider copy; otherwise the copies are grouped.
QCoro::Task<QList<Movie>> rawOrCanonical(QList<Movie> movies, CatalogProfilePreferences preferences)
{
    if (preferences.showRawIptvSources)
        co_return movies;
    auto task = _canonicalMoviesForCategory(std::move(movies), std::move(preferences));
    co_return co_await std::move(task);
}

QCoro::Task<QList<Movie>> buildVodStreams(Scope *scope, ViewRun run)
{
    // The pill and the preferences are watched on each run, whichever branch follows. Favourites,
    // downloads and the profile are watched only in the branch that uses them, so a change of
    // favourites does not rerun a plain category.
    SelectedVodCategoryNotifier *selected = selectedVodCategoryProvider(*scope);
    run.watch(selected, &SelectedVodCategoryNotifier::changed);
    CatalogProfilePreferencesNotifier *preferencesNotifier = catalogProfilePreferencesProvider(*scope);
    run.watch(preferencesNotifier, &CatalogProfilePreferencesNotifier::changed);
    const std::optional<QString> selection = selected->state();
    const CatalogProfilePreferences preferences = preferencesNotifier->state();

    QSet<QString> favoriteKeys;
    if (selection == vod_pill::favorites) {
        FavoritesNotifier *favorites = favoritesProvider(*scope);
        run.watch(favorites, &FavoritesNotifier::changed);
        // The open playlist's favourites: another playlist's under the same id is another film.
        CredentialNotifier *credential = credentialProvider(*scope);
        run.watch(credential, &CredentialNotifier::changed);
        // The keys are copied now, before the catalog is awaited. The credential is watched above
        // because this selection depends on which playlist is open, not just on the favourites
        // themselves.
        favoriteKeys = favorites->state().keysOf(openPlaylistOf(*scope));
    }
    QString downloadsKey;
    QList<OfflineDownloadRecord> downloadRecords;
    // Only the ids key is watched. The records are copied beside it without a watch, since
    // following them directly would rerun the view on each progress update.
    if (selection == vod_pill::downloaded) {
        VodDownloadIdsKeyNotifier *key = vodDownloadIdsKeyProvider(*scope);
        run.watch(key, &VodDownloadIdsKeyNotifier::changed);
        downloadsKey = key->state();
        downloadRecords = offlineDownloadsProvider(*scope)->state();
    }

    // No selection counts as "not a category": that case skips the shard and goes straight to the
    // canonical catalog below.
    const bool isCategory = selection && *selection != vod_pill::favorites && *selection != vod_pill::downloaded;
    if (isCategory) {
        // A category's file on disk may still be the replaced playlist's while the kind downloads.
        ColdWindowFlag *downloading = coldWindowHidesEverything(*scope, catalog_kind::movies);
        run.watch(downloading, &ColdWindowFlag::changed);
        // The flag is watched before this throw, so its change can start the run again. Reading
        // the shard regardless could show the previous playlist's movies under the new one.
        if (downloading->value())
            throw StayLoading {true};
        ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
        run.watch(profile, &ActiveProfileIdNotifier::changed);
        std::optional<CatalogReadPass> pass
            = requireReadableCatalog(run, *scope, profile->state(), catalog_kind::movies, false);
        auto shardTask = _shardMoviesForCategory(std::move(pass), *selection);
        std::optional<QList<Movie>> shard = co_await std::move(shardTask);
        // A shard that was read but is empty is a real answer and ends the run with no movies.
        // Only an absent result, from a missing pass or file or a failed read, falls through to
        // filtering the raw catalog.
        if (shard) {
            run.setSource(catalog_view_sources::file);
            if (shard->isEmpty())
                co_return QList<Movie> {};
            auto grouped = rawOrCanonical(std::move(*shard), preferences);
            co_return co_await std::move(grouped);
        }
    }

    // Picked movies are filtered first and grouped afterwards, so they must come from the raw
    // list: ids and category ids belong to single provider copies. Without a selection nothing is
    // filtered, and the canonical list can be used directly.
    MovieListProvider *source = selection ? vodMoviesCatalogRawProvider(*scope) : vodMoviesCatalogProvider(*scope);
    auto catalogTask = watchProviderValue(run, source);
    QList<Movie> catalog = co_await std::move(catalogTask);
    run.setSource(selection ? catalog_view_sources::raw : catalog_view_sources::canonical);
    // Must stay ahead of the empty-catalog return below, because completed downloads can be listed
    // from their own records even when the catalog holds no movies.
    if (selection == vod_pill::downloaded) {
        // Downloaded films stay listed (and playable) without the playlist that offered them.
        QList<std::int64_t> ids = _decodeDownloadIdsKey(downloadsKey);
        if (ids.isEmpty())
            co_return QList<Movie> {};
        auto task = _moviesByIdsCooperatively(std::move(catalog), ids);
        const QList<Movie> fromCatalog = co_await std::move(task);
        QList<Movie> picked
            = _withDownloadedMovies(fromCatalog, ids, downloadRecords, openOfflinePlaylistIdentity(*scope));
        auto grouped = rawOrCanonical(std::move(picked), preferences);
        co_return co_await std::move(grouped);
    }
    // An unselected catalog came from the canonical provider, so it skips the grouping at the end.
    if (catalog.isEmpty() || !selection)
        co_return catalog;

    QList<Movie> picked;
    if (*selection == vod_pill::favorites) {
        const QSet<std::int64_t> ids = _favoriteVodIds(favoriteKeys);
        if (ids.isEmpty())
            co_return QList<Movie> {};
        auto task = _filterMoviesCooperatively(std::move(catalog), ids);
        picked = co_await std::move(task);
    } else {
        auto task = _filterMoviesByCategoryCooperatively(std::move(catalog), *selection);
        picked = co_await std::move(task);
    }
    auto grouped = rawOrCanonical(std::move(picked), preferences);
    co_return co_await std::move(grouped);
}

// Reads the cached categories for the active profile and sorts them by the saved order. A missing
// or empty profile id, or no read pass, gives an empty list and not an error; the watches set
// beforehand let the view run again once that changes.
QCoro::Task<QList<Category>> buildVodCategories(Scope *scope, ViewRun run)
{
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    CategoryOrderNotifier *order = vodCategoryOrderIdsProvider(*scope);
    run.watch(order, &CategoryOrderNotifier::changed);
    // The cached list is the open generation's only: a new playlist reads it again, and so does
    // the adoption of its catalog (until then the list reads as none).
    watchCatalogAdoption(run, *scope);
    const std::optional<QString> profileId = profile->state();
    const QStringList orderIds = order->state();
    if (!profileId || profileId->isEmpty())
        co_return QList<Category> {};
    const std::optional<CatalogReadPass> pass = catalogReadPassFor(*localStorageProvider(*scope), *profileId);
    if (!pass)
        co_return QList<Category> {};
    // Lives in the coroutine's frame, so the cache object outlasts the read that is awaited on it.
    CatalogCache cache(*localStorageProvider(*scope));
    auto task = cache.getCachedVodCategories(*pass);
    const QList<Category> cached = co_await std::move(task);
    co_return orderCategoriesByIds(cached, orderIds);
}

// Dropped once the playlist `title` was asked under is closed: another playlist may name
// another film by the same id.
QCoro::Task<std::optional<MovieInfo>> fetchVodInfo(QPointer<Scope> scope, TitleIdentity title)
{
    // Held for the whole request: a credential change must not free the service under it.
    const std::shared_ptr<const XtreamService> service = xtreamServiceForTitle(scope, title);
    // The title was fixed when the request was made, while the service is looked up only when the
    // request runs. If none matches the title by then, the answer is "no details" and nothing is
    // sent.
    if (!service)
        co_return std::nullopt;
    auto task = service->getVodInfo(title.id);
    co_return co_await std::move(task);
}

// The movie details for artwork resolution; the other provider copies come with their own screen.
class VodInfoDetailSources final : public VodDetailSources {
public:
    // The scope is held through a QPointer, so a queued job can notice that it has been destroyed
    // instead of using a dangling pointer.
    explicit VodInfoDetailSources(Scope &scope) : VodDetailSources(&scope), m_scope(&scope) { }
    // Runs when the enrichment gate lets the job through, perhaps after a change of playlist.
    QCoro::Task<std::optional<MovieInfo>> vodInfo(TitleIdentity title) override
    {
        auto task = fetchVodInfo(m_scope, std::move(title));
        co_return co_await std::move(task);
    }

    QCoro::Task<QList<Movie>> alternativeMovieSources(TitleIdentity title, std::optional<std::int64_t> tmdbId) override
    {
        if (!m_scope)
            co_return QList<Movie> {};
        // The provider is kept by the scope and returned again for the same title and TMDB id, so
        // repeated calls would stack up connections to it. UniqueConnection holds it to one, and
        // one change is announced once.
        AlternativeSourcesProvider *provider = alternativeMovieSourcesProvider(*m_scope, title, tmdbId);
        // A new catalog or index recomputes the copies, and the artwork that reads them.
        connect(provider, &ProviderBase::changed, this, &VodDetailSources::alternativesChanged, Qt::UniqueConnection);
        QList<Movie> movies;
        try {
            auto waiting = awaitProviderValue<QList<AlternativeSource>>(provider);
            for (const AlternativeSource &source : co_await std::move(waiting))
                movies.append(source.movie);
        } catch (const OperationCancelled &) {
            // Cancellation has to be rethrown ahead of the catch-all, or a cancelled job would
            // look like a film without other copies. Any other failure does count as no copies, so
            // artwork can go on with the remaining sources.
            throw;
        } catch (...) {
        }
        co_return movies;
    }

private:
    QPointer<Scope> m_scope;
};

} // namespace

QCoro::Task<std::optional<QList<Movie>>> _shardMoviesForCategory(
    std::optional<CatalogReadPass> pass, QString categoryId)
{
    if (!pass)
        co_return std::nullopt;
    // The pass supplies the path, so the shard belongs to the catalog generation the caller was
    // cleared to read. An absent file is an ordinary outcome here and is not logged, unlike a
    // failed read.
    const std::optional<CatalogFile> existing
        = CatalogReadPass::existing(pass->shardPath(catalog_kind::movies, categoryId));
    if (!existing)
        co_return std::nullopt;
    const CatalogFile path = *existing;
    try {
        auto task = computeInBackground(&readShardNow, path, QStringLiteral("read_movie_shard"));
        QList<Movie> movies = co_await std::move(task);
        co_return movies;
    } catch (const std::exception &error) {
        qCDebug(lcCatalogViews) << "[CATALOG] movie shard of" << categoryId << "unreadable:" << error.what();
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Movie>> _canonicalMoviesForCategory(QList<Movie> movies, CatalogProfilePreferences preferences)
{
    // One movie or none has nothing to be grouped with. A list of 699 is grouped inline on the
    // calling thread after one turn of the event loop; a list of 700 is handed to the gated job
    // instead.
    if (movies.size() <= 1)
        co_return movies;
    if (movies.size() < kVodCategoryGateLimit) {
        co_await yieldToEventLoop();
        co_return canonicalMovies(movies, preferences);
    }
    auto task = gatedCatalogCompute(&groupCategory, CategoryGrouping {std::move(movies), std::move(preferences)},
        QStringLiteral("canonical_movies_category"));
    co_return co_await std::move(task);
}

// The ids are captured by value, because the predicate is used again after each suspension. Movies
// keep their catalog order, and ids that match nothing are ignored.
QCoro::Task<QList<Movie>> _filterMoviesCooperatively(QList<Movie> movies, QSet<std::int64_t> ids)
{
    auto task
        = keepCooperatively(std::move(movies), [ids](const Movie &movie) { return ids.contains(movie.streamId); });
    co_return co_await std::move(task);
}

QCoro::Task<QList<Movie>> _filterMoviesByCategoryCooperatively(QList<Movie> movies, QString categoryId)
{
    auto task = keepCooperatively(
        std::move(movies), [categoryId](const Movie &movie) { return movie.categoryId == categoryId; });
    co_return co_await std::move(task);
}

// Returns movies in the order of `ids`, not of the catalog, which is why it indexes the list
// first. For ids 9, 4, 9 with only 9 in the catalog, the result is movie 9 twice: missing ids are
// skipped and repeats are kept.
QCoro::Task<QList<Movie>> _moviesByIdsCooperatively(QList<Movie> movies, QList<std::int64_t> ids)
{
    QHash<std::int64_t, qsizetype> byId;
    byId.reserve(movies.size());
    qsizetype examined = 0;
    for (qsizetype i = 0; i < movies.size(); ++i) {
        // Stores positions rather than pointers or copies, so the index stays small and a Movie is
        // copied only when its id is asked for.
        byId.insert(movies[i].streamId, i); // the last copy of an id wins, as in the catalog views
        if (++examined % kVodYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    QList<Movie> out;
    for (const std::int64_t id : std::as_const(ids)) {
        if (const auto at = byId.constFind(id); at != byId.constEnd())
            out.append(movies[*at]);
    }
    co_return out;
}

SelectedVodCategoryNotifier *selectedVodCategoryProvider(Scope &scope)
{
    return scope.get<SelectedVodCategoryNotifier>(vod_provider_keys::selectedVodCategory, [](Scope &owner) {
        // `selected` is also the context object of the connection below, so the connection ends
        // with the notifier and the lambda cannot run on a destroyed one.
        auto *selected = new SelectedVodCategoryNotifier(&owner);
        // A category id names a category of one playlist only: another catalog starts on all.
        QObject::connect(catalogGenerationProvider(owner), &CatalogGenerationNotifier::changed, selected,
            [selected] { selected->set(std::nullopt); });
        return selected;
    });
}

VodDownloadIdsKeyNotifier *vodDownloadIdsKeyProvider(Scope &scope)
{
    return scope.get<VodDownloadIdsKeyNotifier>(vod_provider_keys::vodDownloadIdsKey,
        [](Scope &owner) { return new VodDownloadIdsKeyNotifier(offlineDownloadsProvider(owner), &owner); });
}

CategoryListProvider *vodCategoriesProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Category>>(scope, vod_provider_keys::vodCategories,
        [scopePtr](ViewRun run) { return buildVodCategories(scopePtr, std::move(run)); });
}

MovieListProvider *vodStreamsProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Movie>>(scope, vod_provider_keys::vodStreams,
        [scopePtr](ViewRun run) { return buildVodStreams(scopePtr, std::move(run)); });
}

// Always the canonical list for the whole catalog. It ignores the selected pill, so callers that
// need every movie are not affected by what the Movies screen shows.
MovieListProvider *allVodStreamsProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Movie>>(scope, vod_provider_keys::allVodStreams,
        [scopePtr](ViewRun run) { return watchProviderValue(run, vodMoviesCatalogProvider(*scopePtr)); });
}

MovieInfoProvider *vodInfoProvider(Scope &scope, std::int64_t streamId)
{
    // The open playlist is resolved once, at this call, and becomes part of both the key and the
    // captured title. The same stream id under another playlist therefore gets its own provider,
    // and a later refresh still asks about the original title.
    const TitleIdentity title = openPlaylistTitle(scope, TitleKind::movie, streamId);
    const QString key = QStringLiteral("vodInfoProvider:") + title.key();
    return scopedComputedProvider<MovieInfoProvider>(scope, key, [title, key](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        // Created without starting, so that forgetOnPlaylistChange is registered before the first
        // request goes out; refresh() then starts it.
        auto *provider = new MovieInfoProvider(
            [scopePtr, title]() { return fetchVodInfo(scopePtr, title); }, &owner, Clock::system(), /*startNow=*/false);
        forgetOnPlaylistChange(owner, key, provider);
        provider->refresh();
        return provider;
    });
}

void installVodInfoDetailSources(Scope &scope)
{
    installVodDetailSources(scope, new VodInfoDetailSources(scope));
}

void invalidateVodCatalogProviders(Scope &scope)
{
    invalidateProvider(scope, vod_provider_keys::vodCategories);
    invalidateProvider(scope, vod_provider_keys::vodStreams);
    invalidateProvider(scope, vod_provider_keys::allVodStreams);
}

void retryVodStreams(Scope &scope)
{
    // Lowest first: a view restarts by itself when the provider it awaits starts again.
    for (const QString &key : {catalog_view_keys::vodMoviesCatalogRaw, catalog_view_keys::vodMoviesCanonicalCatalog,
             catalog_view_keys::vodMoviesCatalog}) {
        // Providers that were never made are not found and are skipped, and those without an error
        // keep their value, so a retry does not reload the parts of the chain that worked.
        if (auto *provider = qobject_cast<ProviderBase *>(scope.find(key)); provider && provider->hasError())
            provider->refresh();
    }
    // The two views on top are invalidated whether or not they hold an error, since they may have
    // been built on a provider that has just been restarted.
    invalidateProvider(scope, vod_provider_keys::vodStreams);
    invalidateProvider(scope, vod_provider_keys::allVodStreams);
}

} // namespace orvanel
