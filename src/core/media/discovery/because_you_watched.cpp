/*
 * Turns the watch history into home rows: it picks watched titles as seeds, fetches TMDB's
 * recommendations for them in timed batches, matches those to the open catalog and keeps a title
 * one row has shown out of the later ones. computeRows drives this, but answers the rows read by
 * readStoredRows when the signature of history, catalog generation and catalog files still
 * matches. Fresh rows are stored before their signature, and only while the same profile and
 * generation are open. The coroutines hold the scope through a QPointer because it can be
 * destroyed while they wait.
 */
#include "core/media/discovery/because_you_watched.h"

#include "core/api/playlist_scoped_details.h"
#include "core/catalog/title_normalizer.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/media/discovery/home_genre_computation.h"
#include "core/media/discovery/home_genre_providers.h"
#include "core/models/title_identity.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/text.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace orvanel {

Q_LOGGING_CATEGORY(lcBecauseYouWatched, "orvanel.catalog.home")

namespace {

// Movies scanned between two returns to the event loop, so that a large catalog does not block it.
constexpr qsizetype kYieldEvery = 500;

using Rows = QList<BecauseYouWatchedRow>;

QVariant jsonVariant(const QByteArray &bytes)
{
    const std::optional<json::Document> doc = json::parse(bytes);
    return doc ? json::toVariant(*doc) : QVariant();
}

// Anything but a map gives none, so a stored null or list never reaches a model's fromJson.
std::optional<json::Document> documentOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    json::Document doc;
    json::fromVariant(value, doc, doc.GetAllocator());
    return doc;
}

bool isOpenProfile(Scope &scope, const std::optional<QString> &profileId)
{
    // The first test matters when no profile is active: two absent ids would compare equal and
    // count as an open profile.
    return profileId && activeProfileIdProvider(scope)->state() == profileId;
}

QString seriesTitleKey(const QString &name)
{
    return normalizeForComparison(normalizeVodTitle(home_genre::_seriesTitleKeyFromHistory(name)).title);
}

// Up to 5 lookups at once, each given up after the limit; the results in seed order.
struct SeedBatch {
    // Both lists are indexed by the seed's place in the batch and are sized before any lookup
    // starts.
    QList<std::optional<_SeedRecs>> results;
    QList<bool> settled;
    int open = 0;
    std::coroutine_handle<> waiter;

    // The first call for an index wins. A lookup that answers after the time limit is ignored, and
    // the timer passes over seeds that have already answered, so each seed lowers the count once.
    // A null value settles the seed without a result.
    void finish(int index, const _SeedRecs *value)
    {
        if (settled.at(index))
            return;
        settled[index] = true;
        if (value)
            results[index].emplace(*value);
        if (--open == 0) {
            if (auto h = std::exchange(waiter, {}))
                resumeLater(h);
        }
    }

    struct Awaiter {
        SeedBatch &batch;
        bool await_ready() const noexcept { return batch.open == 0; }
        void await_suspend(std::coroutine_handle<> h) { batch.waiter = h; }
        void await_resume() const noexcept { }
    };
};

template<typename T> QCoro::Task<T> settledValue(ComputedProvider<T> *provider)
{
    // The task sits in a named local, not in a temporary of the co_await expression, which g++ 12
    // may destroy twice. The coroutines below keep to the same form.
    auto waiting = awaitProviderValue(provider);
    co_return co_await std::move(waiting);
}

// Whether two names name one film (an entry written before entries named their playlist).
bool sameFilmName(const QString &a, const QString &b)
{
    const QString keyA = normalizeForComparison(normalizeVodTitle(a).title);
    // Two names that both normalise to nothing are not taken for the same film.
    return !keyA.isEmpty() && keyA == normalizeForComparison(normalizeVodTitle(b).title);
}

// Gives none for a blank name, an unresolved title, empty recommendations or another type; each of
// these just leaves the seed without a row. The arguments are taken by value because a lookup past
// its time limit keeps running after fetchAllSeeds has moved on.
QCoro::Task<std::optional<_SeedRecs>> fetchSeedRecs(
    QPointer<Scope> scope, DiscoveryHistoryEntry seed, QHash<std::int64_t, Movie> moviesById)
{
    const QString title = trimUnicode(seed.name);
    if (title.isEmpty() || !scope)
        co_return std::nullopt;
    if (seed.type == u"movie") {
        std::optional<QString> year;
        // The open catalog's film of the id is the seed's only when it is the seed's title: a
        // seed of another playlist is named by its entry alone.
        const TitleIdentity seedTitle {seed.playlist, TitleKind::movie, seed.id};
        const TitleIdentity openTitle = openPlaylistTitle(*scope, TitleKind::movie, seed.id);
        if (const auto it = moviesById.constFind(seed.id); it != moviesById.cend() && it->year
            && sameTitleElse(compareTitles(seedTitle, openTitle), [&] { return sameFilmName(it->name, title); }))
            year = it->year;
        // A year that is absent or blank in the catalog gives way to the one read from the seed's
        // name.
        if (!year || trimUnicode(*year).isEmpty())
            year = normalizeVodTitle(title).year;
        auto resolving = settledValue(resolvedMovieTmdbIdProvider(*scope, title, year));
        const std::optional<std::int64_t> id = co_await std::move(resolving);
        // An id of 0 or below counts as not found. The scope is tested again because it may have
        // gone during the wait and the next provider is taken from it.
        if (!id || *id <= 0 || !scope)
            co_return std::nullopt;
        auto fetching = settledValue(rawMovieRecommendationsProvider(*scope, *id));
        const QList<TmdbMovie> movies = co_await std::move(fetching);
        if (movies.isEmpty())
            co_return std::nullopt;
        // Only one of the two lists is filled; _buildRowFromMatches tells the kind of row by which
        // one is not empty.
        co_return _SeedRecs {seed, movies, {}};
    }
    if (seed.type == u"series") {
        auto resolving = settledValue(resolvedSeriesTmdbIdProvider(*scope, title));
        const std::optional<std::int64_t> id = co_await std::move(resolving);
        if (!id || *id <= 0 || !scope)
            co_return std::nullopt;
        auto fetching = settledValue(rawShowRecommendationsProvider(*scope, *id));
        const QList<TmdbShow> shows = co_await std::move(fetching);
        if (shows.isEmpty())
            co_return std::nullopt;
        co_return _SeedRecs {seed, {}, shows};
    }
    co_return std::nullopt;
}

// Sharing ownership of the batch lets a late lookup report to a live object after the time limit
// has ended the wait.
QCoro::Task<> runSeed(std::shared_ptr<SeedBatch> batch, int index, QCoro::Task<std::optional<_SeedRecs>> fetch)
{
    std::optional<_SeedRecs> value;
    try {
        value = co_await std::move(fetch);
    } catch (...) {
        // A failed lookup only drops its seed.
    }
    // Reached after a failure too: a seed that never reported would hold up its whole batch until
    // the time limit.
    batch->finish(index, value ? &*value : nullptr);
}

QCoro::Task<QList<_SeedRecs>> fetchAllSeeds(
    QPointer<Scope> scope, QList<DiscoveryHistoryEntry> seeds, QHash<std::int64_t, Movie> moviesById)
{
    QList<_SeedRecs> kept;
    Clock &clock = homePersonalisationClock(*scope);
    // Batches run one after another. With a batch size of 5, 12 seeds are taken as 0 to 4, 5 to 9,
    // then 10 and 11, so the longest wait is about three times the limit for one seed.
    for (qsizetype start = 0; start < seeds.size() && scope; start += kBecauseYouWatchedBatch) {
        const qsizetype count = std::min<qsizetype>(kBecauseYouWatchedBatch, seeds.size() - start);
        auto batch = std::make_shared<SeedBatch>();
        batch->results.resize(count);
        batch->settled.fill(false, count);
        // The count must be complete before the first lookup starts, since one that finishes at
        // once already lowers it.
        batch->open = static_cast<int>(count);
        for (qsizetype i = 0; i < count; ++i) {
            runDetached(runSeed(batch, static_cast<int>(i), fetchSeedRecs(scope, seeds.at(start + i), moviesById)),
                QStringLiteral("because you watched seed"));
        }
        // One timer serves the whole batch: it settles the seeds still open as having no result,
        // which wakes the wait below. Their lookups are not stopped; what they bring later is
        // dropped.
        const Clock::TimerId timer = clock.schedule(kBecauseYouWatchedSeedLimit, [batch] {
            for (int i = 0; i < batch->settled.size(); ++i)
                batch->finish(i, nullptr);
        });
        co_await SeedBatch::Awaiter {*batch};
        if (!scope)
            break;
        // The clock was obtained from the scope, so it is used only once the scope is known to be
        // still there.
        clock.cancel(timer);
        // Read by index, not in the order of completion, so the seeds' ranking carries over to the
        // rows.
        for (const std::optional<_SeedRecs> &result : std::as_const(batch->results)) {
            if (result)
                kept.append(*result);
        }
    }
    co_return kept;
}

// Stops as soon as every wanted id is found; an id missing from the catalog costs a full scan. Of
// several movies with one stream id the first is kept. The list is a copy of its own, so the
// positions hold across the yields.
QCoro::Task<QHash<std::int64_t, Movie>> movieByStreamIdCooperatively(QList<Movie> movies, QSet<std::int64_t> ids)
{
    QHash<std::int64_t, Movie> found;
    if (ids.isEmpty())
        co_return found;
    for (qsizetype i = 0; i < movies.size() && found.size() < ids.size(); ++i) {
        const Movie &movie = movies.at(i);
        if (ids.contains(movie.streamId) && !found.contains(movie.streamId))
            found.insert(movie.streamId, movie);
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return found;
}

// Goes from the cheapest answer to the dearest: no history, stored rows with a matching signature,
// then the TMDB lookups. Each input is watched through the run as it is read.
QCoro::Task<Rows> computeRows(QPointer<Scope> scope, ViewRun run)
{
    for (const QString &kind : {catalog_kind::movies, catalog_kind::series}) {
        ColdWindowFlag *pending = coldWindowCanonicalPending(*scope, kind);
        // Watched before the value is tested, so the flag is already followed when the throw below
        // ends this run without rows.
        run.watch(pending, &ColdWindowFlag::changed);
        if (pending->value())
            throw StayLoading {true};
    }
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    // The profile these rows are for: every store below goes to it, and none once it closed.
    const std::optional<QString> profileId = profile->state();
    // Rows of another catalog generation are another playlist's titles.
    CatalogGenerationNotifier *generation = catalogGenerationProvider(*scope);
    run.watch(generation, &CatalogGenerationNotifier::changed);
    const QString generationKey = generation->key();
    HomeHistorySnapshotNotifier *history = _homeHistorySnapshotProvider(*scope);
    run.watch(history, &HomeHistorySnapshotNotifier::changed);
    const DiscoveryHistorySnapshot snapshot = history->state();
    // Returns before anything is stored, so an empty history leaves the stored rows as they are.
    if (snapshot.entries().isEmpty())
        co_return Rows {};

    LocalStorage *storage = localStorageProvider(*scope);
    const std::optional<QString> cacheProfile = catalogCacheProfileId(profileId);
    std::optional<CatalogReadPass> pass;
    if (cacheProfile)
        pass = catalogReadPassFor(*storage, *cacheProfile);
    // Taken before the long waits: if a catalog file is replaced during this run, the stored
    // signature still describes the old file and the next run computes again. Without a read pass
    // there is no signature, and so neither a shortcut nor a signing later.
    std::optional<QString> signature = _becauseYouWatchedSignature(pass, snapshot.signature());
    // The generation key becomes part of the signature, so the same history over another
    // generation does not match.
    if (signature)
        signature = generationSignature(generationKey, *signature);
    if (signature
        && CatalogCache(*storage).getHomeComputeSignature(kBecauseYouWatchedName, cacheProfile) == signature) {
        auto reading = settledValue(cachedHomeBecauseYouWatchedProvider(*scope));
        const Rows stored = co_await std::move(reading);
        // An empty list does not end the run even when the signature matches, because
        // readStoredRows also answers an empty list when the stored data cannot be read.
        if (!stored.isEmpty()) {
            run.setSource(QStringLiteral("signature hit"));
            co_return stored;
        }
        if (!scope)
            throw OperationCancelled();
    }

    const QList<DiscoveryHistoryEntry> seeds = _becauseYouWatchedSeeds(snapshot.entries());
    if (seeds.isEmpty())
        co_return Rows {};
    // Only movie seeds need their catalog entry, for its year; series seeds are resolved by title
    // alone.
    QSet<std::int64_t> movieSeedIds;
    for (const DiscoveryHistoryEntry &seed : seeds) {
        if (seed.type == u"movie")
            movieSeedIds.insert(seed.id);
    }
    auto waitingMovies = watchProviderValue(run, allMoviesProvider(*scope));
    const QList<Movie> allMovies = co_await std::move(waitingMovies);
    auto finding = movieByStreamIdCooperatively(allMovies, movieSeedIds);
    const QHash<std::int64_t, Movie> moviesById = co_await std::move(finding);
    if (!scope)
        throw OperationCancelled();

    auto fetching = fetchAllSeeds(scope, seeds, moviesById);
    const QList<_SeedRecs> recs = co_await std::move(fetching);
    if (!scope)
        throw OperationCancelled();

    // Merges the seeds' recommendations so that each title is matched once. The hashes hold a
    // title's position in its list: a repeat keeps the first position but takes the newer data.
    // Lists A, B and B2, C, where B2 has the id of B, give A, B2, C.
    QList<TmdbMovie> movies;
    QHash<std::int64_t, qsizetype> movieAt;
    QList<TmdbShow> shows;
    QHash<std::int64_t, qsizetype> showAt;
    for (const _SeedRecs &rec : recs) {
        for (const TmdbMovie &movie : rec.movies) {
            if (const auto it = movieAt.constFind(movie.id); it != movieAt.cend()) {
                movies[*it] = movie;
            } else {
                movieAt.insert(movie.id, movies.size());
                movies.append(movie);
            }
        }
        for (const TmdbShow &show : rec.shows) {
            if (const auto it = showAt.constFind(show.id); it != showAt.cend()) {
                shows[*it] = show;
            } else {
                showAt.insert(show.id, shows.size());
                shows.append(show);
            }
        }
    }

    QHash<std::int64_t, MatchedRecommendedMovie> movieMatches;
    QHash<std::int64_t, MatchedRecommendedShow> showMatches;
    // The canonical movie catalog is awaited only when there are movies to match; the series
    // catalog below likewise.
    if (!movies.isEmpty()) {
        auto waiting = watchProviderValue(run, vodMoviesCanonicalCatalogProvider(*scope));
        const QList<Movie> catalog = co_await std::move(waiting);
        auto matching = matchTmdbMoviesToCatalogAsync(movies, catalog);
        const QList<MatchedRecommendedMovie> matched = co_await std::move(matching);
        for (const MatchedRecommendedMovie &match : matched) {
            // When a TMDB title matches several catalog entries, the first match in the matcher's
            // order is kept.
            if (!movieMatches.contains(match.tmdb.id))
                movieMatches.insert(match.tmdb.id, match);
        }
    }
    if (!shows.isEmpty() && scope) {
        auto waiting = watchProviderValue(run, vodSeriesCanonicalCatalogProvider(*scope));
        const QList<Series> catalog = co_await std::move(waiting);
        auto matching = matchTmdbShowsToCatalogAsync(shows, catalog);
        const QList<MatchedRecommendedShow> matched = co_await std::move(matching);
        for (const MatchedRecommendedShow &match : matched) {
            if (!showMatches.contains(match.tmdb.id))
                showMatches.insert(match.tmdb.id, match);
        }
    }
    if (!scope)
        throw OperationCancelled();

    Rows rows;
    QSet<std::int64_t> usedMovies;
    QSet<std::int64_t> usedShows;
    // The used sets pass from row to row, so a title recommended for two seeds goes to the better
    // ranked one. A seed left with nothing new does not count towards the row limit; the next seed
    // takes its place.
    for (const _SeedRecs &rec : recs) {
        if (rows.size() >= kBecauseYouWatchedRows)
            break;
        const std::optional<BecauseYouWatchedRow> built = _buildRowFromMatches(rec, movieMatches, showMatches);
        if (!built)
            continue;
        if (std::optional<BecauseYouWatchedRow> row = _dedupeRowAgainstCatalog(*built, usedMovies, usedShows))
            rows.append(std::move(*row));
    }
    run.setSource(QStringLiteral("computed"));

    // No rows from recommendations that did come back: the catalog holds none of them (a refresh
    // of the same playlist may have taken the old ones away), so the empty list is stored too.
    // Without recommendations (TMDB unreachable) the stored rows stay.
    const bool matched = !rows.isEmpty() || !movies.isEmpty() || !shows.isEmpty();
    // The profile, the generation or the run's inputs may have changed during the lookups. Each is
    // tested again, since a store made now would leave rows of one playlist or profile where
    // another's are expected.
    if (matched && cacheProfile && isOpenProfile(*scope, profileId) && !run.isStale()
        && catalogGenerationHolds(*storage, *cacheProfile, generationKey)) {
        QList<QVariantMap> maps;
        for (const BecauseYouWatchedRow &row : std::as_const(rows))
            maps.append(_rowToJson(row));
        CatalogCache cache(*storage);
        auto storing = cache.saveCachedHomeBecauseYouWatched(std::move(maps), cacheProfile, generationKey);
        co_await std::move(storing);
        // The signature follows the rows: if the work ends between the two stores, the old
        // signature stays and the rows are computed again. The other order could pass old rows off
        // as current.
        if (signature) {
            auto signing = cache.setHomeComputeSignature(kBecauseYouWatchedName, *signature, cacheProfile);
            co_await std::move(signing);
        }
        // The stored copy read when the profile opened is out of date now: a later run whose
        // signature matches must answer these rows, not those.
        if (scope) {
            // Looked up with find, so the stored-rows provider is not created just to be
            // refreshed.
            if (auto *cached = qobject_cast<ProviderBase *>(scope->find(because_you_watched_keys::cached)))
                cached->refresh();
        }
    }
    co_return rows;
}

// Makes no signature test; that is left to computeRows. A failed read is logged and answered as an
// empty list, so stored data can be lost without an error reaching the home screen.
QCoro::Task<Rows> readStoredRows(QPointer<Scope> scope, ViewRun run)
{
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    CatalogGenerationNotifier *generation = catalogGenerationProvider(*scope);
    run.watch(generation, &CatalogGenerationNotifier::changed);
    QList<QVariantMap> maps;
    const std::optional<QString> profileId = catalogCacheProfileId(profile->state());
    const std::optional<CatalogReadPass> pass
        = catalogReadPassUnder(*localStorageProvider(*scope), profileId, generation->key());
    try {
        if (pass) {
            CatalogCache cache(*localStorageProvider(*scope));
            auto reading = cache.getCachedHomeBecauseYouWatched(*pass);
            maps = co_await std::move(reading);
        }
    } catch (const std::exception &error) {
        qCDebug(lcBecauseYouWatched) << "[CATALOG] stored because-you-watched rows unreadable:" << error.what();
    }
    Rows rows;
    for (const QVariantMap &map : maps) {
        // A stored row that cannot be restored is skipped and the others are kept.
        if (std::optional<BecauseYouWatchedRow> row = _rowFromJson(map))
            rows.append(std::move(*row));
    }
    co_return rows;
}

// The factory captures the scope as a QPointer, which each run passes on to its road, so a run can
// notice that the scope has gone.
BecauseYouWatchedProvider *viewUnder(
    Scope &scope, const QString &key, QCoro::Task<Rows> (*road)(QPointer<Scope>, ViewRun))
{
    QPointer<Scope> owner(&scope);
    // Kept as its base: tests install a plain provider under the same key.
    ProviderBase *provider = scope.get<ProviderBase>(key, [owner, road](Scope &self) -> ProviderBase * {
        return new CatalogViewProvider<Rows>([owner, road](ViewRun run) { return road(owner, std::move(run)); }, &self);
    });
    // An unchecked cast: whatever is installed under these keys must be a
    // BecauseYouWatchedProvider.
    return static_cast<BecauseYouWatchedProvider *>(provider);
}

// Stands for the file's content without reading it: 2048 bytes last modified at 5000 ms give
// "2048:5000". A missing file has the fixed form "0:0", so its later appearance changes the
// signature.
QString statOf(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("0:0");
    return QString::number(info.size()) + u':' + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// The first matches no earlier row showed, up to a row's length, then marked as shown; false
// when none is left.
template<typename Match> bool takeUnshown(const QList<Match> &matches, QList<Match> &out, QSet<std::int64_t> &used)
{
    // Only titles that made it into the row are marked. With a row length of 3, matches 1 to 5 and
    // 2 already used, the row takes 1, 3 and 4, while 5 stays free for a later row.
    for (const Match &match : matches) {
        if (out.size() >= kBecauseYouWatchedRowLength)
            break;
        if (!used.contains(match.tmdb.id))
            out.append(match);
    }
    if (out.isEmpty())
        return false;
    for (const Match &match : std::as_const(out))
        used.insert(match.tmdb.id);
    return true;
}

} // namespace

BecauseYouWatchedProvider *homeBecauseYouWatchedProvider(Scope &scope)
{
    return viewUnder(scope, because_you_watched_keys::rows, &computeRows);
}

BecauseYouWatchedProvider *cachedHomeBecauseYouWatchedProvider(Scope &scope)
{
    return viewUnder(scope, because_you_watched_keys::cached, &readStoredRows);
}

void invalidateHomeBecauseYouWatched(Scope &scope)
{
    // Does nothing when the rows have not been asked for yet; their first read computes them
    // anyway.
    if (auto *provider = qobject_cast<ProviderBase *>(scope.find(because_you_watched_keys::rows)))
        provider->refresh();
}

void invalidateHomeBecauseYouWatchedForWidget(Scope &scope)
{
    invalidateHomeBecauseYouWatched(scope);
}

// The lower bounds are inclusive: 0.65 gives 3, 0.64 gives 2. A negative or NaN progress falls
// through to 0.
int _seedEngagementRank(double progress)
{
    if (progress >= 0.92)
        return 4;
    if (progress >= 0.65)
        return 3;
    if (progress >= 0.35)
        return 2;
    if (progress >= 0.12)
        return 1;
    return 0;
}

// The limit applies in the order of the entries, before the sort: the sort only rearranges the
// seeds already chosen, so an entry beyond the limit does not get in however much of it was
// watched.
QList<DiscoveryHistoryEntry> _becauseYouWatchedSeeds(const QList<DiscoveryHistoryEntry> &entries)
{
    QList<DiscoveryHistoryEntry> seeds;
    QSet<QString> idKeys;
    QSet<QString> titleKeys;
    for (const DiscoveryHistoryEntry &entry : entries) {
        if (seeds.size() >= kBecauseYouWatchedSeeds)
            break;
        if (entry.type != u"movie" && entry.type != u"series")
            continue;
        const QString idKey = entry.type + u'_' + QString::number(entry.id);
        if (idKeys.contains(idKey))
            continue;
        const QString name = trimUnicode(entry.name);
        if (name.isEmpty())
            continue;
        const QString title = trimUnicode(normalizeVodTitle(name).title);
        if (title.isEmpty())
            continue;
        // Catches one title listed under different ids. The type in front lets a film and a series
        // of the same name both be seeds.
        const QString titleKey = entry.type + u':' + normalizeForComparison(title);
        if (titleKeys.contains(titleKey))
            continue;
        // Both keys are recorded only for an accepted entry, so one with an unusable name does not
        // shut out a later entry with the same id.
        idKeys.insert(idKey);
        titleKeys.insert(titleKey);
        seeds.append(entry);
    }
    // Higher rank first, then the newer entry. Progress 0.95 at time 100 comes before 0.5 at time
    // 200, but 0.7 and 0.9 share rank 3, so there the time decides.
    std::stable_sort(seeds.begin(), seeds.end(), [](const DiscoveryHistoryEntry &a, const DiscoveryHistoryEntry &b) {
        const int rankA = _seedEngagementRank(a.progress);
        const int rankB = _seedEngagementRank(b.progress);
        if (rankA != rankB)
            return rankA > rankB;
        return a.timestamp > b.timestamp;
    });
    return seeds;
}

// Keeps TMDB's order of recommendations and leaves out those the catalog lacks. Movies decide
// alone when there are any: if none of them matches, the result is none and the shows are not
// tried.
std::optional<BecauseYouWatchedRow> _buildRowFromMatches(const _SeedRecs &recs,
    const QHash<std::int64_t, MatchedRecommendedMovie> &movieMatches,
    const QHash<std::int64_t, MatchedRecommendedShow> &showMatches)
{
    BecauseYouWatchedRow row;
    row.watchedTitle = trimUnicode(recs.seed.name);
    if (!recs.movies.isEmpty()) {
        for (const TmdbMovie &movie : recs.movies) {
            const auto it = movieMatches.constFind(movie.id);
            // Leaves out the watched film itself, which TMDB's list may lead back to through its
            // catalog match.
            if (it == movieMatches.cend() || it->iptv.streamId == recs.seed.id)
                continue;
            row.movies.append(*it);
            if (row.movies.size() >= kBecauseYouWatchedRowLength)
                break;
        }
        return row.movies.isEmpty() ? std::nullopt : std::optional<BecauseYouWatchedRow>(row);
    }
    if (!recs.shows.isEmpty()) {
        // The seed holds an episode id, not its series': the seed's own series is known by title.
        const QString ownKey = seriesTitleKey(recs.seed.name);
        for (const TmdbShow &show : recs.shows) {
            const auto it = showMatches.constFind(show.id);
            if (it == showMatches.cend())
                continue;
            // An empty own key excludes nothing; without that test, every match whose name
            // normalises to nothing would be taken for the watched series.
            if (!ownKey.isEmpty() && normalizeForComparison(normalizeVodTitle(it->iptv.name).title) == ownKey)
                continue;
            row.shows.append(*it);
            if (row.shows.size() >= kBecauseYouWatchedRowLength)
                break;
        }
        return row.shows.isEmpty() ? std::nullopt : std::optional<BecauseYouWatchedRow>(row);
    }
    return std::nullopt;
}

// Shortens the row to titles not yet shown and adds them to the caller's sets, so calls must
// follow the order of the rows. None means that earlier rows have shown all of its titles.
std::optional<BecauseYouWatchedRow> _dedupeRowAgainstCatalog(
    const BecauseYouWatchedRow &row, QSet<std::int64_t> &usedMovieIds, QSet<std::int64_t> &usedShowIds)
{
    BecauseYouWatchedRow out;
    out.watchedTitle = _displaySeedTitle(row.watchedTitle);
    if (!row.movies.isEmpty())
        return takeUnshown(row.movies, out.movies, usedMovieIds) ? std::optional(out) : std::nullopt;
    if (!row.shows.isEmpty())
        return takeUnshown(row.shows, out.shows, usedShowIds) ? std::optional(out) : std::nullopt;
    return std::nullopt;
}

QString _displaySeedTitle(const QString &title)
{
    const QString normalized = trimUnicode(normalizeVodTitle(title).title);
    // A name that cleaning reduces to nothing is shown trimmed instead, so the row keeps a
    // heading.
    return normalized.isEmpty() ? trimUnicode(title) : normalized;
}

std::optional<QString> _becauseYouWatchedSignature(
    const std::optional<CatalogReadPass> &pass, const QString &snapshotSignature)
{
    if (!pass)
        return std::nullopt;
    const QString movies = statOf(pass->canonicalPath(catalog_kind::movies).path());
    const QString series = statOf(pass->canonicalPath(catalog_kind::series).path());
    // A snapshot signature "abc", a movie file of 2048 bytes modified at 5000 ms and no series
    // file give "v1|abc|2048:5000|0:0". Changing the leading "v1" makes every stored signature
    // stop matching, which forces a new computation.
    return QStringLiteral("v1|") + snapshotSignature + u'|' + movies + u'|' + series;
}

// The key names must stay in step with _rowFromJson. Each half of a pair is stored as a nested
// map, not as JSON text; a half that does not parse becomes an invalid variant, and the pair is
// dropped when read back.
QVariantMap _rowToJson(const BecauseYouWatchedRow &row)
{
    QVariantList movies;
    for (const MatchedRecommendedMovie &match : row.movies) {
        movies.append(QVariantMap {{QStringLiteral("tmdb"), jsonVariant(match.tmdb.toJson())},
            {QStringLiteral("iptv"), jsonVariant(match.iptv.toJson())}});
    }
    QVariantList shows;
    for (const MatchedRecommendedShow &match : row.shows) {
        shows.append(QVariantMap {{QStringLiteral("tmdb"), jsonVariant(match.tmdb.toJson())},
            {QStringLiteral("iptv"), jsonVariant(match.iptv.toJson())}});
    }
    return {{QStringLiteral("watchedTitle"), row.watchedTitle}, {QStringLiteral("movies"), movies},
        {QStringLiteral("shows"), shows}};
}

// A pair with a missing or malformed half is skipped by itself, whereas an exception from a
// model's fromJson gives up the whole row. A row left without any pair is none, even if it has a
// title.
std::optional<BecauseYouWatchedRow> _rowFromJson(const QVariantMap &map)
{
    try {
        BecauseYouWatchedRow row;
        row.watchedTitle = map.value(QStringLiteral("watchedTitle")).toString();
        const QVariant movies = map.value(QStringLiteral("movies"));
        if (movies.typeId() == QMetaType::QVariantList) {
            for (const QVariant &item : movies.toList()) {
                if (item.typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariantMap pair = item.toMap();
                const std::optional<json::Document> tmdb = documentOf(pair.value(QStringLiteral("tmdb")));
                const std::optional<json::Document> iptv = documentOf(pair.value(QStringLiteral("iptv")));
                if (!tmdb || !iptv)
                    continue;
                // The braces fill the match in member order: the TMDB title first, then the
                // catalog entry.
                row.movies.append({TmdbMovie::fromJson(*tmdb), Movie::fromJson(*iptv)});
            }
        }
        const QVariant shows = map.value(QStringLiteral("shows"));
        if (shows.typeId() == QMetaType::QVariantList) {
            for (const QVariant &item : shows.toList()) {
                if (item.typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariantMap pair = item.toMap();
                const std::optional<json::Document> tmdb = documentOf(pair.value(QStringLiteral("tmdb")));
                const std::optional<json::Document> iptv = documentOf(pair.value(QStringLiteral("iptv")));
                if (!tmdb || !iptv)
                    continue;
                row.shows.append({TmdbShow::fromJson(*tmdb), Series::fromJson(*iptv)});
            }
        }
        if (row.movies.isEmpty() && row.shows.isEmpty())
            return std::nullopt;
        return row;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace orvanel
