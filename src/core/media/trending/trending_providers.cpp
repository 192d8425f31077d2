/*
 * Serves the trending titles that the profile's catalog holds, for movies and shows through the
 * same templates, each given a side struct. A TMDB list feeds the disk view, which answers from
 * stored pairs when their signature still fits and otherwise matches against the catalog files.
 * The matched view takes that answer or, when there is none, matches the canonical list in memory.
 * A third view only reads the stored pairs. What is stored belongs to one profile and one catalog
 * generation, and coroutines that need the scope again after a wait test it first.
 */
#include "core/media/trending/trending_providers.h"

#include "core/api/tmdb/tmdb_providers.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"

#include <QLoggingCategory>
#include <QPointer>

namespace orvanel {

// The category is defined next to the matching code, so both write under the same name.
Q_DECLARE_LOGGING_CATEGORY(lcTrending)

namespace {

// How many rows the memory path copies before it gives the event loop a turn.
constexpr int kPayloadYieldEvery = 500;

// References, not copies: binding one does not read the string, so it does not matter whether the
// key itself has been initialised yet.
const QString &kTrendingMovies = trending_keys::trendingMovies;
const QString &kTrendingShows = trending_keys::trendingShows;
const QString &kMoviesDisk = trending_keys::moviesDisk;
const QString &kShowsDisk = trending_keys::showsDisk;
const QString &kMatchedMovies = trending_keys::matchedMovies;
const QString &kMatchedShows = trending_keys::matchedShows;
const QString &kCachedMovies = trending_keys::cachedMovies;
const QString &kCachedShows = trending_keys::cachedShows;

// What differs between the movie and the show side.
struct MovieSide {
    using Tmdb = TmdbMovie;
    using Iptv = Movie;
    using Pair = MatchedTrendingMovie;
    using TmdbProvider = TrendingMoviesProvider;
    using DiskProvider = MatchedTrendingMoviesDiskProvider;
    using MatchedProvider = MatchedTrendingMoviesProvider;

    static const QString &kind() { return catalog_kind::movies; }
    static QString gateLabel() { return QStringLiteral("trending_movies"); }
    static QString memoryLabel() { return QStringLiteral("trending_movies_memfallback"); }
    static const QString &signatureName() { return trending_names::moviesSignature; }
    // The most pairs the memory path may store; the disk path stores all of its pairs whatever
    // this says.
    static constexpr int memoryStored = kTrendingMemoryStoredMovies;

    static TmdbProvider *trending(Scope &scope) { return trendingMoviesProvider(scope); }
    static DiskProvider *disk(Scope &scope) { return _matchedTrendingMoviesDiskProvider(scope); }
    static MatchedProvider *cached(Scope &scope) { return cachedMatchedTrendingMoviesProvider(scope); }
    static MovieListProvider *canonical(Scope &scope) { return vodMoviesCanonicalCatalogProvider(scope); }
    static QList<TrendingTmdbRow> rows(const QList<Tmdb> &list) { return trendingMovieRows(list); }
    static std::int64_t tmdbId(const Tmdb &item) { return item.id; }
    static std::int64_t id(const Iptv &item) { return item.streamId; }
    static TrendingCatalogRow row(const Iptv &item) { return {item.streamId, item.name, item.year}; }
    // The timing argument is left at its default of null; the job's log line carries the same
    // figures.
    static QList<TrendingDiskResult<Iptv>> fromDisk(
        const CatalogFile &canonical, const CatalogFile &scoring, const QList<TrendingTmdbRow> &tmdb)
    {
        return _matchTrendingMoviesFromDisk(canonical, scoring, tmdb);
    }
    static QList<TrendingMatch> match(const QList<TrendingCatalogRow> &catalog, const QList<TrendingTmdbRow> &tmdb)
    {
        return _matchTrendingMoviesInBackground(catalog, tmdb);
    }
    static QVariantMap toCache(const Pair &pair) { return _matchedTrendingMovieToCacheJson(pair); }
    static std::optional<Pair> fromCache(const QVariantMap &map) { return _matchedTrendingMovieFromCacheJson(map); }
    static QList<Pair> watchable(const QList<Pair> &pairs, const QStringList &languages)
    {
        return _filterWatchableTrendingMovies(pairs, languages);
    }
    // Everything is taken by value because a coroutine keeps such parameters in its own frame,
    // where they outlast the caller's expression while the write is waiting.
    static QCoro::Task<> store(
        CatalogCache cache, QList<QVariantMap> maps, std::optional<QString> profileId, QString generation)
    {
        co_await cache.saveCachedHomeHeroTrendingMovies(std::move(maps), std::move(profileId), std::move(generation));
    }
    static QCoro::Task<QList<QVariantMap>> stored(CatalogCache cache, CatalogReadPass pass)
    {
        co_return co_await cache.getCachedHomeHeroTrendingMovies(std::move(pass));
    }
};

struct ShowSide {
    using Tmdb = TmdbShow;
    using Iptv = Series;
    using Pair = MatchedTrendingShow;
    using TmdbProvider = TrendingShowsProvider;
    using DiskProvider = MatchedTrendingShowsDiskProvider;
    using MatchedProvider = MatchedTrendingShowsProvider;

    static const QString &kind() { return catalog_kind::series; }
    static QString gateLabel() { return QStringLiteral("trending_shows"); }
    static QString memoryLabel() { return QStringLiteral("trending_shows_memfallback"); }
    static const QString &signatureName() { return trending_names::showsSignature; }
    // Zero switches off storing on the memory path, so for shows diskPath alone writes the stored
    // list here.
    static constexpr int memoryStored = 0;

    static TmdbProvider *trending(Scope &scope) { return trendingShowsProvider(scope); }
    static DiskProvider *disk(Scope &scope) { return _matchedTrendingShowsDiskProvider(scope); }
    static MatchedProvider *cached(Scope &scope) { return cachedMatchedTrendingShowsProvider(scope); }
    static SeriesListProvider *canonical(Scope &scope) { return vodSeriesCanonicalCatalogProvider(scope); }
    static QList<TrendingTmdbRow> rows(const QList<Tmdb> &list) { return trendingShowRows(list); }
    static std::int64_t tmdbId(const Tmdb &item) { return item.id; }
    static std::int64_t id(const Iptv &item) { return item.seriesId; }
    static TrendingCatalogRow row(const Iptv &item) { return {item.seriesId, item.name, item.year}; }
    static QList<TrendingDiskResult<Iptv>> fromDisk(
        const CatalogFile &canonical, const CatalogFile &scoring, const QList<TrendingTmdbRow> &tmdb)
    {
        return _matchTrendingShowsFromDisk(canonical, scoring, tmdb);
    }
    static QList<TrendingMatch> match(const QList<TrendingCatalogRow> &catalog, const QList<TrendingTmdbRow> &tmdb)
    {
        return _matchTrendingShowsInBackground(catalog, tmdb);
    }
    static QVariantMap toCache(const Pair &pair) { return _matchedTrendingShowToCacheJson(pair); }
    static std::optional<Pair> fromCache(const QVariantMap &map) { return _matchedTrendingShowFromCacheJson(map); }
    static QList<Pair> watchable(const QList<Pair> &pairs, const QStringList &languages)
    {
        return _filterWatchableTrendingShows(pairs, languages);
    }
    static QCoro::Task<> store(
        CatalogCache cache, QList<QVariantMap> maps, std::optional<QString> profileId, QString generation)
    {
        co_await cache.saveCachedHomeHeroTrendingShows(std::move(maps), std::move(profileId), std::move(generation));
    }
    static QCoro::Task<QList<QVariantMap>> stored(CatalogCache cache, CatalogReadPass pass)
    {
        co_return co_await cache.getCachedHomeHeroTrendingShows(std::move(pass));
    }
};

// Entries that do not decode are skipped, so the list can be shorter than what was stored, or
// empty.
template<typename Side> QList<typename Side::Pair> decodeStored(const QList<QVariantMap> &maps)
{
    QList<typename Side::Pair> pairs;
    for (const QVariantMap &map : maps) {
        if (auto pair = Side::fromCache(map))
            pairs.append(std::move(*pair));
    }
    return pairs;
}

// Cuts from the front, so the leading trending titles are the ones kept: 12 pairs with a limit of
// 5 give pairs 0 to 4, and 3 pairs give all 3.
template<typename Side> QList<QVariantMap> cacheMaps(const QList<typename Side::Pair> &pairs, qsizetype limit)
{
    QList<QVariantMap> maps;
    const qsizetype count = std::min(pairs.size(), limit);
    maps.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        maps.append(Side::toCache(pairs.at(i)));
    return maps;
}

// The pairs of matches whose catalog id is in the catalog, in match order.
template<typename Side>
QList<typename Side::Pair> pairsOfMatches(const QList<TrendingMatch> &matches, const QList<typename Side::Tmdb> &tmdb,
    const QList<typename Side::Iptv> &catalog)
{
    // Holds positions so that no title is copied for the lookup. Should an id occur twice, insert
    // replaces the earlier position and the later title is paired.
    QHash<std::int64_t, qsizetype> byId;
    byId.reserve(catalog.size());
    for (qsizetype i = 0; i < catalog.size(); ++i)
        byId.insert(Side::id(catalog.at(i)), i);
    QList<typename Side::Pair> pairs;
    for (const TrendingMatch &match : matches) {
        const auto it = byId.constFind(match.iptvId);
        // Both lookups are checked before use: at needs a position inside the list, and an
        // iterator equal to cend must not be read.
        if (match.tmdbIndex < 0 || match.tmdbIndex >= tmdb.size() || it == byId.cend())
            continue;
        pairs.append(typename Side::Pair {tmdb.at(match.tmdbIndex), catalog.at(*it)});
    }
    return pairs;
}

// The whole input of the disk job in one value, as the gated compute hands its function a single
// argument.
struct DiskArgs {
    CatalogFile canonicalPath;
    CatalogFile scoringPath;
    QList<TrendingTmdbRow> tmdb;
};

// The value of an input this run watches. An input's failure (TMDB's list after TMDB gave up)
// is passed on as a failure of this input, which the provider does not retry: the input has
// retried already, and the sections waiting on the trending rail must see it fail now.
template<typename T> QCoro::Task<T> inputValue(ViewRun run, ComputedProvider<T> *provider)
{
    auto waiting = watchProviderValue(run, provider);
    try {
        co_return co_await std::move(waiting);
    } catch (const OperationCancelled &) {
        // A cancelled wait is not a failed input, so it keeps its own type.
        throw;
    } catch (const ProviderDependencyError &) {
        // Already marked as an input's failure further down the chain, so it goes on unchanged.
        throw;
    } catch (...) {
        // Only the text of the original exception is carried on; its type is lost from here up.
        throw ProviderDependencyError(exceptionText(std::current_exception()));
    }
}

// Answers the pairs found on disk, or none when the memory path should take over: no profile, no
// canonical file or a failed match. An empty list is an answer and not the same as none: it says
// that nothing matched, and matchedPath does not fall back on it. The pairs are not yet filtered
// by language.
template<typename Side>
QCoro::Task<std::optional<QList<typename Side::Pair>>> diskPath(QPointer<Scope> scope, ViewRun run)
{
    using Pairs = QList<typename Side::Pair>;
    if (!scope)
        co_return std::nullopt;
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    // Watched before the state is read, so a run that ends just below for want of a profile is
    // still tied to the next change of profile.
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    const std::optional<QString> profileId = profile->state();
    if (!profileId || profileId->isEmpty())
        co_return std::nullopt;
    // The pairs and their signature are the generation's: a replaced playlist's never answer.
    CatalogGenerationNotifier *generation = catalogGenerationProvider(*scope);
    run.watch(generation, &CatalogGenerationNotifier::changed);
    // Taken once, before the waits. The signature and the check before storing both use this key,
    // so a run that began under an older generation cannot file its pairs under a newer one.
    const QString generationKey = generation->key();

    ColdWindowFlag *pending = coldWindowCanonicalPending(*scope, Side::kind());
    run.watch(pending, &ColdWindowFlag::changed);
    // Answering none here would send matchedPath to the memory path while the canonical catalog is
    // still pending. The flag is watched above, so its change reaches this view.
    if (pending->value())
        throw StayLoading {true};

    const std::optional<CatalogReadPass> pass = catalogReadPass(*scope, profileId, Side::kind(), true);
    const std::optional<CatalogFile> canonicalPath = _catalogDiskPathIfExists(pass, Side::kind(), true);
    // Without a canonical file there is nothing to match on disk.
    if (!canonicalPath)
        co_return std::nullopt;

    // Awaited outside the try below, so a failure of the TMDB list leaves as a dependency error
    // and is not taken for a failed disk match, which would answer none.
    auto waiting = inputValue(run, Side::trending(*scope));
    const QList<typename Side::Tmdb> trending = co_await std::move(waiting);
    if (!scope)
        co_return std::nullopt;
    // An empty answer instead of none, because the memory path would have no titles to match
    // either. Nothing is written, so pairs stored earlier and their signature stay.
    if (trending.isEmpty()) {
        run.setSource(trending_sources::disk);
        co_return Pairs {};
    }

    QList<std::int64_t> tmdbIds;
    tmdbIds.reserve(trending.size());
    for (const auto &item : trending)
        tmdbIds.append(Side::tmdbId(item));
    // Differs as soon as the generation, the canonical file's size or time, or the trending ids or
    // their order differ. The preferred languages are left out on purpose of the design: pairs are
    // stored unfiltered and matchedPath filters them afterwards.
    const QString signature
        = generationSignature(generationKey, _trendingDiskSignature(canonicalPath->path(), tmdbIds));
    LocalStorage *storage = localStorageProvider(*scope);
    const std::optional<QString> cacheProfile = catalogCacheProfileId(profileId);
    try {
        CatalogCache cache(*storage);
        if (cache.getHomeComputeSignature(Side::signatureName(), cacheProfile) == signature) {
            // The stored pairs themselves: the cached provider may still hold an older list.
            auto reading = Side::stored(cache, *pass);
            const Pairs stored = decodeStored<Side>(co_await std::move(reading));
            // An empty stored list does not count as a hit, since its entries may all have failed
            // to decode. The match then runs again, also when the earlier result was truly empty.
            if (!stored.isEmpty()) {
                run.setSource(trending_sources::signatureHit);
                co_return stored;
            }
        }

        // Named again after the waits: a pass whose generation has gone names nothing.
        DiskArgs args {pass->canonicalPath(Side::kind()), pass->scoringIndexPath(Side::kind()), Side::rows(trending)};
        // The lambda captures nothing and works on the arguments moved into it, so the job needs
        // neither the scope nor this run while it is under way.
        auto matching = gatedCatalogCompute(
            [](DiskArgs input) { return Side::fromDisk(input.canonicalPath, input.scoringPath, input.tmdb); },
            std::move(args), Side::gateLabel());
        const QList<TrendingDiskResult<typename Side::Iptv>> results = co_await std::move(matching);
        // The storage used below came from the scope, so it is touched again only once the scope
        // is known to be alive.
        if (!scope)
            co_return std::nullopt;

        Pairs pairs;
        // Each result names a position in the trending list that the rows were made from, which is
        // this same list.
        for (const auto &result : results) {
            if (result.tmdbIndex < 0 || result.tmdbIndex >= trending.size())
                continue;
            pairs.append(typename Side::Pair {trending.at(result.tmdbIndex), result.iptv});
        }
        // Stored only while the catalog read is the generation's (a run made stale by a new
        // generation read the catalog being replaced). An empty match is stored too: a refresh
        // of the same playlist that left none of these titles must not keep showing the old pairs.
        if (!run.isStale() && catalogGenerationHolds(*storage, *profileId, generationKey)) {
            // Every pair, so that a signature hit answers what this computation answered.
            auto storing = Side::store(cache, cacheMaps<Side>(pairs, pairs.size()), cacheProfile, generationKey);
            co_await std::move(storing);
            // The signature is written last. The other way round, a failure between the two writes
            // would leave the new signature vouching for the older pairs.
            auto signing = cache.setHomeComputeSignature(Side::signatureName(), signature, cacheProfile);
            co_await std::move(signing);
            // After an empty match the cached view may still show pairs that are no longer stored,
            // so it is made to read again. The scope is tested once more because the writes above
            // waited.
            if (pairs.isEmpty() && scope)
                Side::cached(*scope)->refresh();
        }
        run.setSource(trending_sources::disk);
        co_return pairs;
    } catch (const std::exception &error) {
        // Not reported: the memory path serves instead.
        qCDebug(lcTrending) << "[CATALOG] trending" << Side::kind() << "disk match failed:" << error.what();
    }
    // Reached only from the catch above, whether reading, matching or storing failed; none then
    // leads matchedPath to the memory path.
    co_return std::nullopt;
}

// Takes the disk view's answer if there is one and matches in memory otherwise. The language
// filter comes last on both ways, so what is stored stays whole and serves other language settings
// too. The scope must be alive at the start, as the preferences are read from it before the first
// wait.
template<typename Side>
QCoro::Task<QList<typename Side::Pair>> matchedPath(
    QPointer<Scope> scope, typename Side::DiskProvider *disk, ViewRun run)
{
    using Pairs = QList<typename Side::Pair>;
    CatalogProfilePreferencesNotifier *preferences = catalogProfilePreferencesProvider(*scope);
    run.watch(preferences, &CatalogProfilePreferencesNotifier::changed);
    // Copied before the waits, so one run filters with one set of languages; a later change comes
    // in through the watch.
    const QStringList languages = preferences->state().preferredLanguages;

    auto awaitingDisk = inputValue(run, disk);
    const std::optional<Pairs> fromDisk = co_await std::move(awaitingDisk);
    if (fromDisk) {
        // The disk view's own source is passed on, so a signature hit is still reported as one
        // here.
        run.setSource(disk->source());
        co_return Side::watchable(*fromDisk, languages);
    }
    if (!scope)
        co_return Pairs {};

    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    // Taken before the waits, so that the check before storing compares with the generation this
    // run began under. It is not watched here because the disk view, on which this run depends,
    // watches it.
    const QString generationKey = catalogGenerationProvider(*scope)->key();
    auto awaitingTrending = inputValue(run, Side::trending(*scope));
    const QList<typename Side::Tmdb> trending = co_await std::move(awaitingTrending);
    if (!scope)
        co_return Pairs {};
    // Asked for only after the disk view has answered none, so a disk answer does not wait for the
    // full canonical list.
    auto awaitingCatalog = inputValue(run, Side::canonical(*scope));
    const QList<typename Side::Iptv> catalog = co_await std::move(awaitingCatalog);
    // Set before the test for empty lists, so an empty answer names memory as its source too.
    run.setSource(trending_sources::memory);
    if (!scope || trending.isEmpty() || catalog.isEmpty())
        co_return Pairs {};

    QList<TrendingTmdbRow> tmdbRows = Side::rows(trending);
    QList<TrendingMatch> matches;
    // Below the limit the match runs right here without a further wait; a catalog of exactly the
    // limit already takes the other branch and goes through the gate.
    if (catalog.size() < kTrendingInlineMatchLimit) {
        QList<TrendingCatalogRow> rows;
        rows.reserve(catalog.size());
        for (const auto &item : catalog)
            rows.append(Side::row(item));
        matches = Side::match(rows, tmdbRows);
    } else {
        QList<TrendingCatalogRow> rows;
        rows.reserve(catalog.size());
        for (qsizetype i = 0; i < catalog.size(); ++i) {
            rows.append(Side::row(catalog.at(i)));
            // The copying happens on this thread, so the event loop gets a turn after rows 500,
            // 1000, 1500 and so on. The catalog is a local list of this coroutine, so the pauses
            // cannot change it underneath the loop.
            if ((i + 1) % kPayloadYieldEvery == 0)
                co_await yieldToEventLoop();
        }
        using Message = std::pair<QList<TrendingCatalogRow>, QList<TrendingTmdbRow>>;
        // Rows and titles travel as one pair because the compute takes a single argument. Both are
        // moved out and must not be read after this; the pairs are built from trending and catalog
        // instead.
        auto matching = gatedCatalogCompute([](Message message) { return Side::match(message.first, message.second); },
            Message {std::move(rows), std::move(tmdbRows)}, Side::memoryLabel());
        matches = co_await std::move(matching);
        if (!scope)
            co_return Pairs {};
    }
    // Matches carry only positions and ids, so the full records come from the two lists that the
    // rows were made from.
    const Pairs pairs = pairsOfMatches<Side>(matches, trending, catalog);

    const std::optional<QString> profileId = profile->state();
    LocalStorage *storage = localStorageProvider(*scope);
    // Stores only for a side that allows it and while the run is still current. Unlike diskPath,
    // it does not store an empty match, so pairs from earlier stay in place.
    if (Side::memoryStored > 0 && !pairs.isEmpty() && profileId && !run.isStale()
        && catalogGenerationHolds(*storage, *profileId, generationKey)) {
        CatalogCache cache(*storage);
        const std::optional<QString> cacheProfile = catalogCacheProfileId(profileId);
        // A stored signature of this generation marks the disk path's full list: a few pairs
        // must not replace it, nor become what a later signature hit answers.
        const std::optional<QString> stored = cache.getHomeComputeSignature(Side::signatureName(), cacheProfile);
        // With no signature, or with one from another generation, the pairs are stored; with one
        // from this generation they are not. No signature is written on this path, so the few
        // pairs stored here cannot pass for the full list later.
        if (!stored || !isGenerationSignature(*stored, generationKey)) {
            auto storing = Side::store(cache, cacheMaps<Side>(pairs, Side::memoryStored), cacheProfile, generationKey);
            co_await std::move(storing);
        }
    }
    // The filter applies to the answer alone; the pairs stored above were unfiltered.
    co_return Side::watchable(pairs, languages);
}

// Answers from storage alone, without TMDB and without matching, which lets it show titles before
// either is ready. It does not watch the stored list, so pairs written later show up when
// something makes it run again, as diskPath does after an empty match.
template<typename Side> QCoro::Task<QList<typename Side::Pair>> cachedPath(QPointer<Scope> scope, ViewRun run)
{
    CatalogProfilePreferencesNotifier *preferences = catalogProfilePreferencesProvider(*scope);
    run.watch(preferences, &CatalogProfilePreferencesNotifier::changed);
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    // Another generation's pairs are another catalog's titles: a new generation reads nothing.
    CatalogGenerationNotifier *generation = catalogGenerationProvider(*scope);
    run.watch(generation, &CatalogGenerationNotifier::changed);
    const QStringList languages = preferences->state().preferredLanguages;
    QList<QVariantMap> maps;
    const std::optional<QString> profileId = catalogCacheProfileId(profile->state());
    const std::optional<CatalogReadPass> pass
        = catalogReadPassUnder(*localStorageProvider(*scope), profileId, generation->key());
    try {
        // Without a pass nothing is read, and the answer is an empty list.
        if (pass) {
            auto reading = Side::stored(CatalogCache(*localStorageProvider(*scope)), *pass);
            maps = co_await std::move(reading);
        }
    } catch (const std::exception &error) {
        qCDebug(lcTrending) << "[CATALOG] stored trending" << Side::kind() << "unreadable:" << error.what();
    }
    // A failed read leaves maps empty and so ends in an empty list, not an error. The scope is not
    // used after the wait, so it needs no second test.
    co_return Side::watchable(decodeStored<Side>(maps), languages);
}

// The member function to call comes in as a pointer, so one template builds both TMDB lists.
template<typename Side, typename P>
P *trendingList(Scope &scope, const QString &key, QCoro::Task<QList<typename Side::Tmdb>> (TmdbService::*fetch)() const)
{
    return scopedComputedProvider<P>(scope, key, [fetch](Scope &owner) {
        TmdbServiceHolder *holder = tmdbServiceProvider(owner);
        // The fetch can run after the holder has been destroyed; the pointer is then null and the
        // list comes out empty.
        QPointer<TmdbServiceHolder> holderPtr(holder);
        auto *provider = new P(
            [holderPtr, fetch]() -> QCoro::Task<QList<typename Side::Tmdb>> {
                if (!holderPtr)
                    co_return QList<typename Side::Tmdb> {};
                // The shared pointer keeps this service alive until the fetch ends, even if the
                // holder changes to another one meanwhile.
                const std::shared_ptr<const TmdbService> service = holderPtr->service();
                auto fetching = ((*service).*fetch)();
                co_return co_await std::move(fetching);
            },
            &owner);
        // Ties the list to the holder, so that a change of service does not leave the old
        // service's list standing.
        provider->watch(holder, &TmdbServiceHolder::changed);
        return provider;
    });
}

} // namespace

TrendingMoviesProvider *trendingMoviesProvider(Scope &scope)
{
    // The key and the member function are all that sets this apart from the list of shows.
    return trendingList<MovieSide, TrendingMoviesProvider>(scope, kTrendingMovies, &TmdbService::getTrendingMovies);
}

TrendingShowsProvider *trendingShowsProvider(Scope &scope)
{
    return trendingList<ShowSide, TrendingShowsProvider>(scope, kTrendingShows, &TmdbService::getTrendingShows);
}

MatchedTrendingMoviesDiskProvider *_matchedTrendingMoviesDiskProvider(Scope &scope)
{
    // The lambda may outlive the scope, so it holds a guarded pointer, which diskPath tests before
    // it uses it.
    QPointer<Scope> scopePtr(&scope);
    return scopedView<std::optional<QList<MatchedTrendingMovie>>>(
        scope, kMoviesDisk, [scopePtr](ViewRun run) { return diskPath<MovieSide>(scopePtr, std::move(run)); });
}

MatchedTrendingShowsDiskProvider *_matchedTrendingShowsDiskProvider(Scope &scope)
{
    QPointer<Scope> scopePtr(&scope);
    return scopedView<std::optional<QList<MatchedTrendingShow>>>(
        scope, kShowsDisk, [scopePtr](ViewRun run) { return diskPath<ShowSide>(scopePtr, std::move(run)); });
}

MatchedTrendingMoviesProvider *matchedTrendingMoviesProvider(Scope &scope)
{
    QPointer<Scope> scopePtr(&scope);
    // Obtained outside the lambda, so each run of this view waits on the same disk view.
    MatchedTrendingMoviesDiskProvider *disk = _matchedTrendingMoviesDiskProvider(scope);
    return scopedView<QList<MatchedTrendingMovie>>(scope, kMatchedMovies,
        [scopePtr, disk](ViewRun run) { return matchedPath<MovieSide>(scopePtr, disk, std::move(run)); });
}

MatchedTrendingShowsProvider *matchedTrendingShowsProvider(Scope &scope)
{
    QPointer<Scope> scopePtr(&scope);
    MatchedTrendingShowsDiskProvider *disk = _matchedTrendingShowsDiskProvider(scope);
    return scopedView<QList<MatchedTrendingShow>>(scope, kMatchedShows,
        [scopePtr, disk](ViewRun run) { return matchedPath<ShowSide>(scopePtr, disk, std::move(run)); });
}

MatchedTrendingMoviesProvider *cachedMatchedTrendingMoviesProvider(Scope &scope)
{
    QPointer<Scope> scopePtr(&scope);
    // The type is the same as that of the matched view; the separate key is what lets stored and
    // freshly matched pairs exist side by side.
    return scopedView<QList<MatchedTrendingMovie>>(
        scope, kCachedMovies, [scopePtr](ViewRun run) { return cachedPath<MovieSide>(scopePtr, std::move(run)); });
}

MatchedTrendingShowsProvider *cachedMatchedTrendingShowsProvider(Scope &scope)
{
    QPointer<Scope> scopePtr(&scope);
    return scopedView<QList<MatchedTrendingShow>>(
        scope, kCachedShows, [scopePtr](ViewRun run) { return cachedPath<ShowSide>(scopePtr, std::move(run)); });
}

// Refreshes the disk views only. The matched views await them as a watched input, so they need no
// refresh of their own here.
void invalidateHomeTrendingDiskResults(Scope &scope)
{
    for (const QString &key : {kMoviesDisk, kShowsDisk}) {
        // find is used because the provider functions would create a view that nobody has asked
        // for. The cast gives null for a missing entry as well as for an object of another type,
        // and both are passed over.
        if (auto *provider = qobject_cast<ProviderBase *>(scope.find(key)))
            provider->refresh();
    }
}

void invalidateHomeTrendingDiskResultsForWidget(Scope &scope)
{
    invalidateHomeTrendingDiskResults(scope);
}

} // namespace orvanel
