/*
 * Gives the home page its genre rails along two roads and keeps a stored copy of them. The disk
 * road is tried first: it reads the rails from a derived cache file or works them out from the
 * catalog files, and gives no value when it cannot. The memory road then sends the loaded catalogs
 * through the same computation, and the rows road turns the resulting ids back into titles.
 * Finished rails are saved under the profile and catalog generation they began with, and a further
 * provider reads that copy. Each road watches what it reads and checks the scope again after its
 * waits, as the scope may be gone by then.
 */
#include "core/media/discovery/home_genre_providers.h"

#include "core/catalog/discovery/discovery_rail_picking.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/catalog_signature.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/preferences/remote_sync_push_service.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/derived_cache_file.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/storage_presence.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/signal_wait.h"
#include "core/utils/text.h"

#include <QAtomicInteger>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

namespace orvanel {

Q_LOGGING_CATEGORY(lcHomeGenre, "orvanel.catalog.home")

namespace {

// Loops over a whole catalog return to the event loop after this many items. With 1200 movies that
// is after the 500th and the 1000th.
constexpr qsizetype kYieldEvery = 500;
// 365 days in milliseconds: 31,536,000 seconds times 1000. The LL suffix makes the product 64 bits
// wide; 31,536,000,000 does not fit in 32.
constexpr std::int64_t kHistoryWindowMs = 31'536'000LL * 1000;

// Counts finished runs of _homeGenreDiskCompute. It is atomic because those runs go through the
// catalog gate while the count can be read from another thread; nothing else is ordered by it, so
// relaxed access is enough.
QAtomicInt diskComputeCount;

// The signature whose background recomputation was started last; UI thread only.
QString &lastHomeGenreRevalidateSignature()
{
    // One value for the whole process, shared by all scopes, and empty until the first background
    // recomputation starts.
    static QString signature;
    return signature;
}

// Wraps a Clock in a QObject so that it can be stored in a scope under a key. The clock is
// borrowed, so whoever sets it must keep it alive as long as the scope may ask for it. There is no
// Q_OBJECT here, which is why the lookup uses dynamic_cast and not qobject_cast.
class PersonalisationClock : public QObject {
public:
    explicit PersonalisationClock(Clock &clock, QObject *parent) : QObject(parent), clock(&clock) { }
    Clock *clock;
};

// Text that does not parse becomes an invalid variant. documentOf refuses that because it is not a
// map, so one unreadable title does not cost the whole rail.
QVariant jsonVariant(const QByteArray &bytes)
{
    const std::optional<json::Document> doc = json::parse(bytes);
    return doc ? json::toVariant(*doc) : QVariant();
}

// The inverse of jsonVariant for one title: anything other than a QVariantMap gives none, and
// _genreRowFromJson then passes over that title.
std::optional<json::Document> documentOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    json::Document doc;
    json::fromVariant(value, doc, doc.GetAllocator());
    return doc;
}

// Absent and null both read as empty text, so callers need a single isEmpty test for a missing
// field. Values that are not strings go through the same tolerant reader as the computation's.
QString textOf(const json::Value *value)
{
    if (!value || value->IsNull())
        return {};
    if (value->IsString())
        return json::toQString(*value);
    return _readNullableString(value).value_or(QString());
}

// The readers compare with "series" and take everything else as a movie row, so these two
// spellings must stay in step with _genreRowFromJson.
QString kindText(HomeGenreRecommendationKind kind)
{
    return kind == HomeGenreRecommendationKind::series ? QStringLiteral("series") : QStringLiteral("movie");
}

// Keeps the ranking order of the list and drops entries without a family key. The label is made
// here from the key and the current language instead of being read from the message, so stored
// scores can be shown in another language without a new computation.
QList<HomeGenreScore> scoresFromRaw(const json::Value *list, const QString &language)
{
    QList<HomeGenreScore> scores;
    if (!list || !list->IsArray())
        return scores;
    for (const json::Value &item : list->GetArray()) {
        if (!item.IsObject())
            continue;
        const QString key = textOf(json::member(item, "familyKey"));
        if (key.isEmpty())
            continue;
        scores.append(
            {key, discoveryGenreLabel(key, language), static_cast<int>(_readIntValue(json::member(item, "score")))});
    }
    return scores;
}

// Order and repeats are kept, because the order is the rail's ranking. Ids of 0 or below are
// dropped: the list [5, 0, -2, 9] gives 5 and 9.
QList<std::int64_t> intListFromRaw(const json::Value *list)
{
    QList<std::int64_t> ids;
    if (!list || !list->IsArray())
        return ids;
    for (const json::Value &item : list->GetArray()) {
        const std::int64_t id = _readIntValue(&item);
        if (id > 0)
            ids.append(id);
    }
    return ids;
}

// The entries once the history has a value (it may still be reading the box).
QCoro::Task<QList<QVariantMap>> historyEntries(QPointer<WatchHistoryNotifier> history)
{
    // A loop and not a single wait, since the change signal may come while the history is still
    // loading. The pointer is tested on each turn because the notifier can be destroyed during the
    // wait.
    while (history && history->isLoading()) {
        SignalWait changed = nextSignal(history.data(), &WatchHistoryNotifier::changed);
        co_await changed;
    }
    // A vanished notifier ends the run as cancelled. An empty list would look like a profile that
    // has watched nothing, and both kinds would then be computed.
    if (!history)
        throw OperationCancelled();
    co_return history->entries();
}

// The storage may have gone during an earlier wait (the application closing): the run ends.
QCoro::Task<HomeGenreCategoryNames> categoryNamesOf(
    QPointer<LocalStorage> storage, std::optional<QString> profile, bool series)
{
    throwIfStorageGone(storage);
    HomeGenreCategoryNames names;
    // No profile, or no read pass for it, gives an empty map and no error: titles are then placed
    // by their own genre text.
    if (!profile)
        co_return names;
    std::optional<CatalogReadPass> pass = catalogReadPassFor(*storage, *profile);
    if (!pass)
        co_return names;
    try {
        CatalogCache cache(*storage);
        auto loading = series ? cache.getCachedSeriesCategories(*pass) : cache.getCachedVodCategories(*pass);
        const QList<Category> categories = co_await std::move(loading);
        for (const Category &category : categories) {
            // Categories whose id is blank once trimmed are left out. The id itself is stored
            // untrimmed, just as the catalog gave it.
            if (!trimUnicode(category.categoryId).isEmpty())
                names.insert(category.categoryId, category.categoryName);
        }
    } catch (const std::exception &error) {
        // Without names the titles count through their own genre text only.
        qCDebug(lcHomeGenre) << "[CATALOG] home genre categories unreadable:" << error.what();
        names.clear();
    }
    co_return names;
}

// An absent id is never the open profile. Without the first test two empty optionals would compare
// equal while no profile is open, and the callers would go on to dereference the missing id.
bool isOpenProfile(Scope &scope, const std::optional<QString> &profileId)
{
    return profileId && activeProfileIdProvider(scope)->state() == profileId;
}

// Stores the affinity text for the profile the run computed for and pushes it, only when it
// changed and while that profile is still the open one.
void persistGenreAffinity(QPointer<Scope> scope, const ViewRun &run, const std::optional<QString> &profileId,
    const QList<HomeGenreScore> &movieScores, const QList<HomeGenreScore> &seriesScores)
{
    // The order matters: the scope is tested before isOpenProfile uses it, and the id is known to
    // be present and valid before it names a profile's storage below.
    if (!scope || run.isStale() || !profileId || !isValidProfileId(*profileId) || !isOpenProfile(*scope, profileId))
        return;
    // The encoded text is also the test for a change: the same families with the same scores in
    // the same order give the same text. Labels are not in it, so a change of language alone
    // neither writes nor pushes anything.
    const QString text = _encodeGenreAffinity(movieScores, seriesScores);
    LocalStorage *storage = localStorageProvider(*scope);
    if (storage->forProfile(*profileId).getGenreAffinity() == text)
        return;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would die with the lambda object at the first wait.
    runDetached(
        [](QPointer<Scope> owner, QPointer<LocalStorage> store, QString profile, QString value) -> QCoro::Task<> {
            if (!store)
                co_return;
            // Named: its coroutine keeps `this`, which must outlive the wait.
            ProfileStorage profileStorage = store->forProfile(profile);
            auto storing = profileStorage.setGenreAffinity(value);
            co_await std::move(storing);
            // The push takes no profile id and concerns the active preferences, so it is made only
            // if the profile just written is still open after the wait.
            if (owner && isOpenProfile(*owner, profile))
                pushActivePreferences(*owner);
        }(scope, QPointer<LocalStorage>(storage), *profileId, text),
        QStringLiteral("home genre affinity"));
}

// The rails copy of the profile the run computed for, under the catalog generation it was
// computed in; a catalog that is not the generation's stores nothing. An empty list is stored
// too, and the stored copy read again: a refresh of the same playlist that left none of the old
// titles must not keep showing them from the copy.
void persistCachedGenreRows(QPointer<Scope> scope, const std::optional<QString> &profileId, const QString &generation,
    const QList<HomeGenreRecommendationRow> &rails)
{
    // No run is passed in, so staleness is the caller's to test: rowsRoad checks run.isStale()
    // before each call. The profile is compared again here because it was read before rowsRoad's
    // waits.
    if (!scope || !profileId || !isValidProfileId(*profileId) || !isOpenProfile(*scope, profileId))
        return;
    if (!catalogGenerationHolds(*localStorageProvider(*scope), *profileId, generation))
        return;
    QList<QVariantMap> maps;
    maps.reserve(rails.size());
    for (const HomeGenreRecommendationRow &rail : rails)
        maps.append(_genreRowToJson(rail));
    runDetached(
        [](QPointer<Scope> owner, QPointer<LocalStorage> store, QList<QVariantMap> items, QString profile,
            QString key) -> QCoro::Task<> {
            if (!store)
                co_return;
            // Read before the list is moved into the save below; afterwards it would no longer
            // tell what was stored.
            const bool empty = items.isEmpty();
            CatalogCache cache(*store); // its coroutines use the handle: it must outlive them
            auto saving = cache.saveCachedHomeGenreRows(std::move(items), profile, std::move(key));
            co_await std::move(saving);
            // The refresh must follow the finished save, since cachedRoad reads the stored copy
            // and would otherwise find the old titles again. After a list with rails in it no
            // refresh is made.
            if (empty && owner)
                cachedHomeGenreRowsProvider(*owner)->refresh();
        }(scope, QPointer<LocalStorage>(localStorageProvider(*scope)), std::move(maps), *profileId, generation),
        QStringLiteral("home genre rows copy"));
}

// Collects the titles with the wanted ids in one walk over the catalog. Both lists are taken by
// value because the coroutine is suspended between slices, when references to the caller's lists
// could dangle. The set of wanted ids shrinks with each hit, so the walk ends as soon as the last
// one is found, and at once when no ids are given.
template<typename T, typename IdOf>
QCoro::Task<QHash<std::int64_t, T>> subsetCooperatively(QList<T> catalog, QList<std::int64_t> ids, IdOf idOf)
{
    QSet<std::int64_t> wanted(ids.cbegin(), ids.cend());
    QHash<std::int64_t, T> found;
    for (qsizetype i = 0; i < catalog.size() && !wanted.isEmpty(); ++i) {
        const std::int64_t id = idOf(catalog.at(i));
        // remove() is true the first time an id is met and false after that, so of two catalog
        // entries with the same id the first is kept.
        if (wanted.remove(id))
            found.insert(id, catalog.at(i));
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return found;
}

// Has three outcomes: a result, from the cache file or a fresh computation; no value, which hands
// the rails over to computationRoad; or StayLoading while a needed catalog is still pending. Each
// source is watched before its value is read, so a change during one of the waits makes the run
// stale.
QCoro::Task<std::optional<_HomeGenreDiskResult>> diskRoad(QPointer<Scope> scope, ViewRun run)
{
    // The snapshot is watched here instead of the history itself. It stays quiet while the history
    // reloads and signals only a real difference, so this road does not run again for a reload
    // that ends with the same state.
    HomeHistorySnapshotNotifier *snapshot = _homeHistorySnapshotProvider(*scope);
    run.watch(snapshot, &HomeHistorySnapshotNotifier::changed);
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    const std::optional<QString> profileId = profile->state();
    // Without a usable profile id there is no per-profile file to name, so the memory road takes
    // over; it can go on without category names or a stored copy.
    if (!profileId || profileId->isEmpty() || !isValidProfileId(*profileId))
        co_return std::nullopt;
    // The cache file is its catalog generation's: a replaced playlist's rails never show.
    CatalogGenerationNotifier *generation = catalogGenerationProvider(*scope);
    run.watch(generation, &CatalogGenerationNotifier::changed);
    const QString generationKey = generation->key();

    TmdbContentLanguageNotifier *languageNotifier = tmdbContentLanguageProvider(*scope);
    run.watch(languageNotifier, &TmdbContentLanguageNotifier::changed);
    const QString language = languageNotifier->state();
    auto reading = historyEntries(watchHistoryProvider(*scope));
    const QList<QVariantMap> entries = co_await std::move(reading);
    // The first use of the scope after the wait comes below, so this test must stand before it. A
    // stale run stops here and spares the file work.
    if (!scope || run.isStale())
        co_return std::nullopt;
    const QPointer<LocalStorage> storage = localStorageProvider(*scope);

    const QList<HomeGenreHistoryItem> history
        = _homeGenreHistoryPayload(entries, homePersonalisationClock(*scope).nowMsSinceEpoch());
    const HomeGenreKindsNeeded needed = _homeGenreKindsNeeded(history);

    // Each kind read goes through the gate: a replaced playlist's catalog still on disk gives no
    // rails (loading, or the new one's failed first load), never rails "for now".
    std::optional<CatalogReadPass> moviePass;
    std::optional<CatalogReadPass> seriesPass;
    for (const auto &[kind, wanted] :
        {std::pair {catalog_kind::movies, needed.movies}, std::pair {catalog_kind::series, needed.series}}) {
        // A kind that is not needed is neither watched nor gated. With only movies in the history,
        // a series catalog still being loaded does not hold up the movie rails.
        if (!wanted)
            continue;
        ColdWindowFlag *pending = coldWindowCanonicalPending(*scope, kind);
        run.watch(pending, &ColdWindowFlag::changed);
        // The flag is watched before the throw, so that its change starts this road again.
        if (pending->value())
            throw StayLoading {true};
        std::optional<CatalogReadPass> pass = requireReadableCatalog(run, *scope, profileId, kind, true);
        (kind == catalog_kind::movies ? moviePass : seriesPass) = std::move(pass);
    }
    // The passes name their files at each use: after the waits below, a pass whose generation
    // has gone names none.
    const auto movieCanonical
        = [&moviePass] { return moviePass ? moviePass->canonicalPath(catalog_kind::movies) : CatalogFile(); };
    const auto seriesCanonical
        = [&seriesPass] { return seriesPass ? seriesPass->canonicalPath(catalog_kind::series) : CatalogFile(); };
    // All needed kinds must have their canonical file. A history with both movies and series and
    // only the movie file present gives no value, rather than rails for half of the history.
    if ((needed.movies && !CatalogReadPass::existing(movieCanonical()))
        || (needed.series && !CatalogReadPass::existing(seriesCanonical())))
        co_return std::nullopt;
    // Derived files are the generation's: named through a pass of an adopted catalog only.
    const std::optional<CatalogReadPass> profilePass = catalogReadPassFor(*storage, *profileId);

    HomeGenreCategoryNames movieCategories;
    HomeGenreCategoryNames seriesCategories;
    // Names are read for the needed kinds only. The other map stays empty, and goes into both the
    // signature and the message that way.
    if (needed.movies) {
        auto naming = categoryNamesOf(storage, profileId, false);
        movieCategories = co_await std::move(naming);
    }
    if (needed.series) {
        auto naming = categoryNamesOf(storage, profileId, true);
        seriesCategories = co_await std::move(naming);
    }
    if (!scope || run.isStale())
        co_return std::nullopt;

    _HomeGenreDiskArgs args;
    args.movieCanonicalPath = needed.movies ? movieCanonical() : CatalogFile();
    args.seriesCanonicalPath = needed.series ? seriesCanonical() : CatalogFile();
    args.movieScoringPath = moviePass ? moviePass->scoringIndexPath(catalog_kind::movies) : CatalogFile();
    args.seriesScoringPath = seriesPass ? seriesPass->scoringIndexPath(catalog_kind::series) : CatalogFile();
    args.cachePath = profilePass ? profilePass->derivedPath(home_genre_names::diskFile).path() : QString();
    // The signature joins the generation key with a hash of the inputs, and the two are judged
    // apart below. A file of another generation is ignored; a file of this generation with another
    // hash is still shown while a new one is computed. It has to be built here, before the
    // category names are moved into the arguments.
    args.signature = generationSignature(generationKey,
        _homeGenreDiskSignature(language, args.movieCanonicalPath.path(), args.seriesCanonicalPath.path(),
            movieCategories, seriesCategories, snapshot->state().signature()));
    // The new catalog half downloaded (a first load's pass) gives rails for now, never a file
    // under the generation.
    const bool holds = profilePass && catalogGenerationHolds(*storage, *profileId, generationKey);
    // The empty path tells _homeGenreDiskCompute not to write a file. The same flag keeps the
    // cache file from being read below, so these rails are computed afresh.
    if (!holds)
        args.cachePath.clear();
    args.movieCategories = std::move(movieCategories);
    args.seriesCategories = std::move(seriesCategories);
    args.history = history;
    args.language = language;

    try {
        std::optional<json::Document> cached;
        if (holds)
            cached = _readHomeGenreCacheFile(args.cachePath);
        if (cached) {
            const json::Value *stored = json::member(*cached, "signature");
            // Only the generation part is compared at this point. A missing or non-text signature
            // counts as no cache, and the rails are then computed while the caller waits.
            if (!stored || !stored->IsString() || !isGenerationSignature(json::toQString(*stored), generationKey))
                cached.reset();
        }
        if (!cached) {
            auto computing = _runHomeGenreDiskCompute(std::move(args));
            const QByteArray bytes = co_await std::move(computing);
            const std::optional<json::Document> document = json::parse(bytes);
            // The scope is tested along with the bytes because it may have gone during the
            // computation. An answer that cannot be read leaves the rails to the memory road.
            if (!document || !document->IsObject() || !scope)
                co_return std::nullopt;
            _HomeGenreDiskResult result = _diskResultFromRaw(*document, language);
            persistGenreAffinity(
                scope, run, profileId, result.preferences.movieScores, result.preferences.seriesScores);
            run.setSource(QStringLiteral("worker"));
            co_return result;
        }
        _HomeGenreDiskResult result = _diskResultFromRaw(*cached, language);
        persistGenreAffinity(scope, run, profileId, result.preferences.movieScores, result.preferences.seriesScores);
        const json::Value *stored = json::member(*cached, "signature");
        const QString storedSignature = stored && stored->IsString() ? json::toQString(*stored) : QString();
        QString &last = lastHomeGenreRevalidateSignature();
        // Starts one recomputation for each new signature. Say the file holds A and the inputs now
        // give B: the first run stores B in last and starts the work, and a second run that still
        // finds A sees that B is under way. It also prevents a loop: if the file still held A
        // after the recomputation, the invalidation would run this road again, but last equals B
        // and nothing more is started.
        if (holds && storedSignature != args.signature && last != args.signature) {
            last = args.signature;
            // Shown stale now; once the fresh file is written the rails are read again, or a
            // refresh that emptied the catalog would keep its old titles until a restart.
            runDetached(
                [](_HomeGenreDiskArgs input, QPointer<Scope> owner) -> QCoro::Task<> {
                    // A failed recomputation ends here without an invalidation. The rails shown
                    // from the file stay, and the remembered signature keeps the same inputs from
                    // being tried again at each read.
                    try {
                        auto computing = _runHomeGenreDiskCompute(std::move(input));
                        co_await std::move(computing);
                    } catch (const std::exception &error) {
                        qCDebug(lcHomeGenre) << "[CATALOG] genre rails revalidation failed:" << error.what();
                        co_return;
                    }
                    if (owner)
                        invalidateHomeGenreDiskResult(*owner);
                }(std::move(args), scope),
                QStringLiteral("genre rails revalidation"));
        }
        run.setSource(storedSignature == args.signature ? QStringLiteral("file") : QStringLiteral("stale file"));
        co_return result;
    } catch (const OperationCancelled &) {
        // Cancellation passes through untouched. The handler below would turn it into "no value"
        // and so start the memory road for a run that has ended.
        throw;
    } catch (const std::exception &error) {
        qCDebug(lcHomeGenre) << "[CATALOG] genre rails disk road failed:" << error.what();
    }
    co_return std::nullopt;
}

// Works the rails out from the catalogs held in memory, for when the disk road has no value. The
// result holds scores and ids; rowsRoad looks up the titles.
QCoro::Task<_HomeGenreComputationResult> computationRoad(QPointer<Scope> scope, ViewRun run)
{
    auto waitingDisk = watchProviderValue(run, _homeGenreDiskResultProvider(*scope));
    const std::optional<_HomeGenreDiskResult> disk = co_await std::move(waitingDisk);
    // With a disk result, rowsRoad takes its rows from there, so computing them again would be
    // wasted work. Staying in the loading state gives readers no value, rather than an empty one
    // they could take for "no rails".
    if (disk)
        throw StayLoading {};
    // Cancelled rather than answered with an empty result, which would read as a profile without
    // rails.
    if (!scope)
        throw OperationCancelled();

    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    const std::optional<QString> profileId = profile->state();
    TmdbContentLanguageNotifier *languageNotifier = tmdbContentLanguageProvider(*scope);
    run.watch(languageNotifier, &TmdbContentLanguageNotifier::changed);
    const QString language = languageNotifier->state();
    WatchHistoryNotifier *watchHistory = watchHistoryProvider(*scope);
    run.watch(watchHistory, &WatchHistoryNotifier::changed);
    auto reading = historyEntries(watchHistory);
    const QList<QVariantMap> entries = co_await std::move(reading);
    if (!scope)
        throw OperationCancelled();
    const QPointer<LocalStorage> storage = localStorageProvider(*scope);

    const QList<HomeGenreHistoryItem> history
        = _homeGenreHistoryPayload(entries, homePersonalisationClock(*scope).nowMsSinceEpoch());
    const HomeGenreKindsNeeded needed = _homeGenreKindsNeeded(history);
    const std::optional<QString> cacheProfile = catalogCacheProfileId(profileId);
    HomeGenreCategoryNames movieCategories;
    HomeGenreCategoryNames seriesCategories;
    if (needed.movies) {
        auto naming = categoryNamesOf(storage, cacheProfile, false);
        movieCategories = co_await std::move(naming);
    }
    if (needed.series) {
        auto naming = categoryNamesOf(storage, cacheProfile, true);
        seriesCategories = co_await std::move(naming);
    }
    if (!scope)
        throw OperationCancelled();
    QList<Movie> movies;
    QList<Series> series;
    if (needed.movies) {
        auto waiting = watchProviderValue(run, vodMoviesCanonicalCatalogProvider(*scope));
        movies = co_await std::move(waiting);
    }
    // The scope is tested again because the wait for the movies may have outlived it; the check
    // after this block then ends the run.
    if (needed.series && scope) {
        auto waiting = watchProviderValue(run, vodSeriesCanonicalCatalogProvider(*scope));
        series = co_await std::move(waiting);
    }
    if (!scope)
        throw OperationCancelled();

    // Written a slice at a time, so a long catalog does not hold the frame.
    json::Writer writer;
    // The message has the same keys in the same order as the one from _homeGenreInputMessage and
    // the one _homeGenreDiskCompute writes. A change to its shape must be made in all three, or
    // the roads would feed the computation differently.
    writer.startObject().key("movies").startArray();
    for (qsizetype i = 0; i < movies.size(); ++i) {
        writeHomeGenreMovieItem(writer, movies.at(i));
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    writer.endArray().key("series").startArray();
    for (qsizetype i = 0; i < series.size(); ++i) {
        writeHomeGenreSeriesItem(writer, series.at(i));
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    writer.endArray();
    // The helper already returns JSON text, so it is inserted raw; as a plain value it would
    // arrive as one quoted string and read as no categories.
    writer.key("movieCategories").raw(_discoveryCategoryNamesJson(movieCategories).toUtf8());
    writer.key("seriesCategories").raw(_discoveryCategoryNamesJson(seriesCategories).toUtf8());
    writer.key("history").startArray();
    for (const HomeGenreHistoryItem &item : history)
        writeHomeGenreHistoryItem(writer, item);
    writer.endArray().key("lang").value(language).endObject();

    // The message is handed over as a value and the lambda captures nothing, so the work does not
    // depend on this coroutine's locals. A message that does not parse gives empty bytes, and the
    // result below then keeps its empty lists.
    auto computing = gatedCatalogCompute(
        [](QByteArray message) {
            const std::optional<json::Document> document = json::parse(message);
            return document ? _homeGenreComputationInBackground(*document) : QByteArray();
        },
        writer.data(), home_genre_names::gateLabel);
    const QByteArray answer = co_await std::move(computing);
    const std::optional<json::Document> document = json::parse(answer);
    _HomeGenreComputationResult result;
    if (document)
        result = _homeGenreComputationResultFromJson(*document, language);
    run.setSource(QStringLiteral("gate"));
    // Scope and run have not been tested since the wait. persistGenreAffinity does both itself and
    // stores nothing if either has gone.
    persistGenreAffinity(scope, run, profileId, result.movieScores, result.seriesScores);
    co_return result;
}

// Builds the rails shown on the home page: the disk result's rows as they are, or else the
// computation's ids joined with the loaded catalogs. A run that has become stale still returns its
// rows but no longer touches the stored copy.
QCoro::Task<QList<HomeGenreRecommendationRow>> rowsRoad(QPointer<Scope> scope, ViewRun run)
{
    // The profile and generation these rails are for: read now, so a later switch cannot
    // redirect the copy.
    const std::optional<QString> profileId = activeProfileIdProvider(*scope)->state();
    const QString generationKey = catalogGenerationProvider(*scope)->key();
    auto waitingDisk = watchProviderValue(run, _homeGenreDiskResultProvider(*scope));
    const std::optional<_HomeGenreDiskResult> disk = co_await std::move(waitingDisk);
    if (disk) {
        run.setSource(QStringLiteral("disk"));
        if (!run.isStale())
            persistCachedGenreRows(scope, profileId, generationKey, disk->rows);
        co_return disk->rows;
    }
    if (!scope)
        co_return QList<HomeGenreRecommendationRow> {};
    auto waitingComputation = watchProviderValue(run, _homeGenreComputationProvider(*scope));
    const _HomeGenreComputationResult computed = co_await std::move(waitingComputation);
    run.setSource(QStringLiteral("memory"));
    if (!scope)
        co_return QList<HomeGenreRecommendationRow> {};
    // With no rows there is no title to look up, so neither catalog is loaded. The empty list
    // still goes to the store, where it replaces older rails.
    if (computed.rows.isEmpty()) {
        if (!run.isStale())
            persistCachedGenreRows(scope, profileId, generationKey, {});
        co_return QList<HomeGenreRecommendationRow> {};
    }

    // The ids of all rails of one kind go into one list, so that each catalog is walked once even
    // when two rails draw on it. An id that stands in both rails is searched for once.
    QList<std::int64_t> movieIds;
    QList<std::int64_t> seriesIds;
    for (const _HomeGenreRowIds &row : computed.rows)
        (row.kind == HomeGenreRecommendationKind::series ? seriesIds : movieIds).append(row.ids);
    QHash<std::int64_t, Movie> movies;
    QHash<std::int64_t, Series> series;
    if (!movieIds.isEmpty()) {
        auto waiting = watchProviderValue(run, vodMoviesCanonicalCatalogProvider(*scope));
        const QList<Movie> catalog = co_await std::move(waiting);
        auto finding = subsetCooperatively(catalog, movieIds, [](const Movie &m) { return m.streamId; });
        movies = co_await std::move(finding);
    }
    if (!seriesIds.isEmpty() && scope) {
        auto waiting = watchProviderValue(run, vodSeriesCanonicalCatalogProvider(*scope));
        const QList<Series> catalog = co_await std::move(waiting);
        auto finding = subsetCooperatively(catalog, seriesIds, [](const Series &s) { return s.seriesId; });
        series = co_await std::move(finding);
    }
    QList<HomeGenreRecommendationRow> rails;
    for (const _HomeGenreRowIds &row : computed.rows) {
        HomeGenreRecommendationRow rail {row.kind, row.score, {}, {}};
        // The hash has no order, so the rail is built by walking the ids, which carry the ranking.
        // If the ids are 7, 3, 9 and the catalog no longer has 3, the rail shows 7 and then 9.
        for (std::int64_t id : row.ids) {
            if (row.kind == HomeGenreRecommendationKind::series) {
                if (const auto it = series.constFind(id); it != series.cend())
                    rail.series.append(it.value());
            } else if (const auto it = movies.constFind(id); it != movies.cend()) {
                rail.movies.append(it.value());
            }
        }
        // Keeps the rule that a rail has at least one title: a family whose titles have all left
        // the catalog gets no rail.
        if (!rail.movies.isEmpty() || !rail.series.isEmpty())
            rails.append(std::move(rail));
    }
    if (!run.isStale())
        persistCachedGenreRows(scope, profileId, generationKey, rails);
    co_return rails;
}

// Reads back the copy persistCachedGenreRows stored, without waiting for either computing road.
// The language is watched because the labels are made anew from the family keys on each read.
QCoro::Task<QList<HomeGenreRecommendationRow>> cachedRoad(QPointer<Scope> scope, ViewRun run)
{
    TmdbContentLanguageNotifier *languageNotifier = tmdbContentLanguageProvider(*scope);
    run.watch(languageNotifier, &TmdbContentLanguageNotifier::changed);
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    CatalogGenerationNotifier *generation = catalogGenerationProvider(*scope);
    run.watch(generation, &CatalogGenerationNotifier::changed);
    const QString language = languageNotifier->state();
    QList<QVariantMap> maps;
    // Stored under the generation open now, and read only while it holds the catalog.
    const std::optional<QString> profileId = catalogCacheProfileId(profile->state());
    // Without a pass for this generation nothing is read and the answer is an empty list, the same
    // as for a copy that cannot be read.
    const std::optional<CatalogReadPass> pass
        = catalogReadPassUnder(*localStorageProvider(*scope), profileId, generation->key());
    try {
        if (pass) {
            CatalogCache cache(*localStorageProvider(*scope));
            auto reading = cache.getCachedHomeGenreRows(*pass);
            maps = co_await std::move(reading);
        }
    } catch (const std::exception &error) {
        qCDebug(lcHomeGenre) << "[CATALOG] stored genre rails unreadable:" << error.what();
    }
    QList<HomeGenreRecommendationRow> rails;
    for (const QVariantMap &map : maps) {
        // Rows are judged one at a time: one that cannot be rebuilt is left out and the others
        // keep their order.
        if (std::optional<HomeGenreRecommendationRow> rail = _genreRowFromJson(map, language))
            rails.append(std::move(*rail));
    }
    co_return rails;
}

// Stands for a file's content without reading it. An existing file adds its size and its
// modification time in milliseconds, so a rewrite to the same size still shows through the time.
// An empty path and a missing file both add a single 0, and the signature changes once the file
// appears.
void mixFileStat(_CatalogSignatureHasher &hasher, const QString &path)
{
    if (path.isEmpty()) {
        hasher.mixInt(0);
        return;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        hasher.mixInt(0);
        return;
    }
    hasher.mixInt(info.size());
    hasher.mixInt(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

// Holds the last settled digest of the watch history for the disk road. The scope is kept as a
// plain pointer; the provider below also makes the scope this object's parent, so the object does
// not outlive it. The first state is taken in the constructor, so a reader has one before any
// change arrives.
HomeHistorySnapshotNotifier::HomeHistorySnapshotNotifier(Scope &scope, QObject *parent)
    : QObject(parent), m_scope(&scope)
{
    WatchHistoryNotifier *history = watchHistoryProvider(scope);
    connect(history, &WatchHistoryNotifier::changed, this, &HomeHistorySnapshotNotifier::recompute);
    m_state = discoveryHistorySnapshotFromMaps(history->entries());
}

void HomeHistorySnapshotNotifier::recompute()
{
    WatchHistoryNotifier *history = watchHistoryProvider(*m_scope);
    // While the history reloads it keeps describing the last list it had.
    if (history->isLoading())
        return;
    DiscoveryHistorySnapshot next = discoveryHistorySnapshotFromMaps(history->entries());
    // An equal snapshot is swallowed here, which spares the disk road a new run. Otherwise the
    // state is replaced before the signal, so that listeners already read the new one.
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT changed();
}

HomeHistorySnapshotNotifier *_homeHistorySnapshotProvider(Scope &scope)
{
    return scope.get<HomeHistorySnapshotNotifier>(
        home_genre_keys::historySnapshot, [](Scope &owner) { return new HomeHistorySnapshotNotifier(owner, &owner); });
}

Clock &homePersonalisationClock(Scope &scope)
{
    // The cast gives null both when nothing was set and when the stored object is of another type;
    // the system clock is used in either case.
    if (auto *holder = dynamic_cast<PersonalisationClock *>(scope.find(home_genre_keys::clock)))
        return *holder->clock;
    return Clock::system();
}

// The roads read the clock once per run and do not watch it, so setting one does not by itself
// renew rails already computed. The clock is not owned and must outlive its use by the scope.
void setHomePersonalisationClock(Scope &scope, Clock &clock)
{
    scope.override(home_genre_keys::clock, new PersonalisationClock(clock, &scope));
}

// The road receives a QPointer and not a reference because it goes on after waits during which the
// scope may be destroyed. The three providers below do the same.
HomeGenreRowsProvider *homeGenreRecommendationRowsProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<HomeGenreRecommendationRow>>(
        scope, home_genre_keys::rows, [owner](ViewRun run) { return rowsRoad(owner, std::move(run)); });
}

HomeGenreComputationProvider *_homeGenreComputationProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<_HomeGenreComputationResult>(
        scope, home_genre_keys::computation, [owner](ViewRun run) { return computationRoad(owner, std::move(run)); });
}

// Has the same value type as the rows provider but a key of its own, so the stored copy can be
// read while the fresh rails are still loading.
HomeGenreRowsProvider *cachedHomeGenreRowsProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<HomeGenreRecommendationRow>>(
        scope, home_genre_keys::cached, [owner](ViewRun run) { return cachedRoad(owner, std::move(run)); });
}

HomeGenreDiskResultProvider *_homeGenreDiskResultProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<std::optional<_HomeGenreDiskResult>>(
        scope, home_genre_keys::diskResult, [owner](ViewRun run) { return diskRoad(owner, std::move(run)); });
}

void invalidateHomeGenreDiskResult(Scope &scope)
{
    // Only a result someone read runs again; the rails and the memory road follow it.
    if (auto *provider = qobject_cast<ProviderBase *>(scope.find(home_genre_keys::diskResult)))
        provider->refresh();
}

void invalidateHomeGenreDiskResultForWidget(Scope &scope)
{
    invalidateHomeGenreDiskResult(scope);
}

// Picks the history entries that count: movies and series with a positive id, a progress of 0 or
// more, and no known date older than the window. Both roads build their history here, so the same
// entries and the same time give them the same input.
QList<HomeGenreHistoryItem> _homeGenreHistoryPayload(const QList<QVariantMap> &entries, std::int64_t nowMs)
{
    // The limit itself still counts. With a now of 31,536,001,000 the cutoff is 1000: a timestamp
    // of 999 is dropped and one of 1000 is kept.
    const std::int64_t cutoff = nowMs - kHistoryWindowMs;
    QList<HomeGenreHistoryItem> items;
    for (const QVariantMap &entry : entries) {
        const QString type = entry.value(QStringLiteral("type")).toString();
        if (type != u"movie" && type != u"series")
            continue;
        // Through the message readers, so a text id or progress reads the same on both roads.
        json::Document doc;
        json::fromVariant(entry, doc, doc.GetAllocator());
        const std::int64_t id = _readIntValue(json::member(doc, "id"));
        const double progress = _readDoubleValue(json::member(doc, "progress"));
        if (id <= 0 || progress < 0)
            continue;
        // A timestamp that is missing or not a whole number reads as 0, and such an entry is kept:
        // the age test applies to positive timestamps only.
        const json::Value *stamp = json::member(doc, "timestamp");
        const std::int64_t timestamp = stamp && stamp->IsInt64() ? stamp->GetInt64() : 0;
        if (timestamp > 0 && timestamp < cutoff)
            continue;
        items.append({type, id, _readIntValue(json::member(doc, "seriesId")),
            entry.value(QStringLiteral("name")).toString(), progress});
    }
    return items;
}

HomeGenreKindsNeeded _homeGenreKindsNeeded(const QList<HomeGenreHistoryItem> &history)
{
    bool hasMovies = false;
    bool hasSeries = false;
    for (const HomeGenreHistoryItem &item : history) {
        hasMovies = hasMovies || item.type == u"movie";
        hasSeries = hasSeries || item.type == u"series";
    }
    // A kind is left out only when the history has the other kind and not this one. Movies alone
    // give movies only, series alone give series only; both, or an empty history, give both.
    return {hasMovies || !hasSeries, hasSeries || !hasMovies};
}

// Builds in one go the message that computationRoad writes in slices. It does not return to the
// event loop, so the time it holds its thread grows with the catalogs.
QByteArray _homeGenreInputMessage(const QList<Movie> &movies, const QList<Series> &series,
    const HomeGenreCategoryNames &movieCategories, const HomeGenreCategoryNames &seriesCategories,
    const QList<HomeGenreHistoryItem> &history, const QString &language)
{
    json::Writer writer;
    writer.startObject().key("movies").startArray();
    for (const Movie &movie : movies)
        writeHomeGenreMovieItem(writer, movie);
    writer.endArray().key("series").startArray();
    for (const Series &show : series)
        writeHomeGenreSeriesItem(writer, show);
    writer.endArray();
    writer.key("movieCategories").raw(_discoveryCategoryNamesJson(movieCategories).toUtf8());
    writer.key("seriesCategories").raw(_discoveryCategoryNamesJson(seriesCategories).toUtf8());
    writer.key("history").startArray();
    for (const HomeGenreHistoryItem &item : history)
        writeHomeGenreHistoryItem(writer, item);
    writer.endArray().key("lang").value(language).endObject();
    return writer.data();
}

// Each part is read on its own, so a message without usable rows still delivers its scores. Rows
// carry ids only, and one whose id list is empty is kept here; rowsRoad drops it when it finds no
// titles for it.
_HomeGenreComputationResult _homeGenreComputationResultFromJson(const json::Value &message, const QString &language)
{
    _HomeGenreComputationResult result;
    if (!message.IsObject())
        return result;
    result.movieScores = scoresFromRaw(json::member(message, "movieScores"), language);
    result.seriesScores = scoresFromRaw(json::member(message, "seriesScores"), language);
    const json::Value *rows = json::member(message, "rows");
    if (!rows || !rows->IsArray())
        return result;
    for (const json::Value &item : rows->GetArray()) {
        if (!item.IsObject())
            continue;
        const QString key = textOf(json::member(item, "familyKey"));
        if (key.isEmpty())
            continue;
        // Anything other than "series", a missing kind included, is taken as a movie row.
        const bool series = textOf(json::member(item, "kind")) == u"series";
        result.rows.append({series ? HomeGenreRecommendationKind::series : HomeGenreRecommendationKind::movie,
            {key, discoveryGenreLabel(key, language), static_cast<int>(_readIntValue(json::member(item, "score")))},
            intListFromRaw(json::member(item, "ids"))});
    }
    return result;
}

// The order of keys and entries is fixed because persistGenreAffinity compares this text with the
// stored one; writing them in another order would look like a change for each profile. Two empty
// lists still give an object with two empty arrays.
QString _encodeGenreAffinity(const QList<HomeGenreScore> &movieScores, const QList<HomeGenreScore> &seriesScores)
{
    json::Writer writer;
    auto write = [&writer](const QList<HomeGenreScore> &scores) {
        writer.startArray();
        for (const HomeGenreScore &score : scores)
            writer.startObject().key("familyKey").value(score.familyKey).key("score").value(score.score).endObject();
        writer.endArray();
    };
    writer.startObject().key("movieScores");
    write(movieScores);
    writer.key("seriesScores");
    write(seriesScores);
    writer.endObject();
    return writer.text();
}

// Titles are stored whole, so the copy can be shown without any catalog loaded. The label is left
// out on purpose: _genreRowFromJson makes it from the family key in the language then in use.
QVariantMap _genreRowToJson(const HomeGenreRecommendationRow &row)
{
    QVariantList movies;
    for (const Movie &movie : row.movies)
        movies.append(jsonVariant(movie.toJson()));
    QVariantList series;
    for (const Series &show : row.series)
        series.append(jsonVariant(show.toJson()));
    return {{QStringLiteral("kind"), kindText(row.kind)}, {QStringLiteral("familyKey"), row.score.familyKey},
        {QStringLiteral("score"), row.score.score}, {QStringLiteral("movies"), movies},
        {QStringLiteral("series"), series}};
}

// Reads a stored row back, or gives none when the family key is empty, no title can be read, or
// reading throws. The caller can therefore skip a damaged row without losing the others.
std::optional<HomeGenreRecommendationRow> _genreRowFromJson(const QVariantMap &map, const QString &language)
{
    try {
        const QString key = map.value(QStringLiteral("familyKey")).toString();
        if (key.isEmpty())
            return std::nullopt;
        json::Document scoreDoc;
        // The score goes through a JSON value so that the tolerant reader handles whatever number
        // or text type the store returned.
        json::fromVariant(map.value(QStringLiteral("score")), scoreDoc, scoreDoc.GetAllocator());
        HomeGenreRecommendationRow row;
        row.score = {key, discoveryGenreLabel(key, language), static_cast<int>(_readIntValue(&scoreDoc))};
        const bool series = map.value(QStringLiteral("kind")).toString() == u"series";
        row.kind = series ? HomeGenreRecommendationKind::series : HomeGenreRecommendationKind::movie;
        // Only the list that matches the row's kind is read, which keeps a rail to titles of one
        // kind even if the other list is filled.
        const QVariantList items = map.value(series ? QStringLiteral("series") : QStringLiteral("movies")).toList();
        for (const QVariant &item : items) {
            const std::optional<json::Document> doc = documentOf(item);
            if (!doc)
                continue;
            if (series)
                row.series.append(Series::fromJson(*doc));
            else
                row.movies.append(Movie::fromJson(*doc));
        }
        if (row.movies.isEmpty() && row.series.isEmpty())
            return std::nullopt;
        return row;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Mixes what the rails depend on into one number, written in base 16: a hash of 255 reads "ff".
// The order of the calls is part of the result, so reordering or adding one makes each stored file
// look stale once. A kind that is not needed comes with an empty path and no names, so changes to
// its catalog leave the signature alone.
QString _homeGenreDiskSignature(const QString &language, const QString &movieCanonicalPath,
    const QString &seriesCanonicalPath, const HomeGenreCategoryNames &movieCategories,
    const HomeGenreCategoryNames &seriesCategories, const QString &historySignature)
{
    _CatalogSignatureHasher hasher;
    hasher.mixString(language);
    mixFileStat(hasher, movieCanonicalPath);
    mixFileStat(hasher, seriesCanonicalPath);
    hasher.mixString(_discoveryCategoryNamesJson(movieCategories));
    hasher.mixString(_discoveryCategoryNamesJson(seriesCategories));
    hasher.mixString(historySignature);
    return QString::number(hasher.hash(), 16);
}

// Works in two passes to avoid holding full titles for the whole catalog. The first feeds the few
// fields that scoring needs to the computation and gets ids back; the second reads the complete
// lines of just those ids. It blocks on file work, so it is run through _runHomeGenreDiskCompute.
// The returned bytes are the same ones that go into the cache file.
QByteArray _homeGenreDiskCompute(const _HomeGenreDiskArgs &args)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    json::Writer message;
    qsizetype movieCount = 0;
    qsizetype seriesCount = 0;
    message.startObject().key("movies").startArray();
    // An empty path means the kind is not needed. Its array is still written, empty, so the
    // message keeps its shape.
    if (!args.movieCanonicalPath.isEmpty()) {
        readCatalogScoringJsonl(args.movieCanonicalPath, args.movieScoringPath, [&](const json::Value &line) {
            writeHomeGenreMovieItem(message, Movie::discoveryFields(line));
            ++movieCount;
            return true;
        });
    }
    message.endArray().key("series").startArray();
    if (!args.seriesCanonicalPath.isEmpty()) {
        readCatalogScoringJsonl(args.seriesCanonicalPath, args.seriesScoringPath, [&](const json::Value &line) {
            writeHomeGenreSeriesItem(message, Series::discoveryFields(line));
            ++seriesCount;
            return true;
        });
    }
    message.endArray();
    // Serves the log line below only: "scoring" is reported when the index file of at least one
    // kind exists.
    const bool scoring = (!args.movieScoringPath.isEmpty() && QFileInfo::exists(args.movieScoringPath.path()))
        || (!args.seriesScoringPath.isEmpty() && QFileInfo::exists(args.seriesScoringPath.path()));
    qCDebug(lcHomeGenre).noquote() << QStringLiteral("[CATALOG] genre rails pass 1: %1ms movies=%2 series=%3 source=%4")
                                          .arg(stopwatch.elapsed())
                                          .arg(movieCount)
                                          .arg(seriesCount)
                                          .arg(scoring ? QStringLiteral("scoring") : QStringLiteral("canonical"));
    message.key("movieCategories").raw(_discoveryCategoryNamesJson(args.movieCategories).toUtf8());
    message.key("seriesCategories").raw(_discoveryCategoryNamesJson(args.seriesCategories).toUtf8());
    message.key("history").startArray();
    for (const HomeGenreHistoryItem &item : args.history)
        writeHomeGenreHistoryItem(message, item);
    message.endArray().key("lang").value(args.language).endObject();

    // Declared outside the block so that the parsed message, which holds an entry for each title
    // read, is freed before the answer is parsed. Input that cannot be parsed gives an empty
    // object, and the rest then writes a complete document with empty lists.
    QByteArray answer;
    {
        const std::optional<json::Document> input = json::parse(message.data());
        answer = input ? _homeGenreComputationInBackground(*input) : QByteArray("{}");
    }
    const std::optional<json::Document> result = json::parse(answer);
    // A null value that stands in for an unreadable answer. It is static so that the reference
    // below has an object to point to, and the cast gives both branches the same type, so that a
    // reference and not a temporary comes out.
    static const json::Value empty;
    const json::Value &computed = result ? static_cast<const json::Value &>(*result) : empty;

    // The rails' titles, read back whole from the canonical files.
    QSet<std::int64_t> movieIds;
    QSet<std::int64_t> seriesIds;
    const json::Value *rows = computed.IsObject() ? json::member(computed, "rows") : nullptr;
    if (rows && rows->IsArray()) {
        for (const json::Value &row : rows->GetArray()) {
            if (!row.IsObject())
                continue;
            const bool series = textOf(json::member(row, "kind")) == u"series";
            const json::Value *ids = json::member(row, "ids");
            if (!ids || !ids->IsArray())
                continue;
            for (const json::Value &id : ids->GetArray())
                (series ? seriesIds : movieIds).insert(_readIntValue(&id));
        }
    }
    QHash<std::int64_t, std::shared_ptr<const json::Document>> movieLines;
    QHash<std::int64_t, std::shared_ptr<const json::Document>> seriesLines;
    // Skipped when no rail names a title of the kind, which saves a walk through the file. Each
    // kind has its own id field: stream_id for movies, series_id for series.
    if (!args.movieCanonicalPath.isEmpty() && !movieIds.isEmpty())
        movieLines = readCatalogJsonlByIds(args.movieCanonicalPath, QStringLiteral("stream_id"), movieIds);
    if (!args.seriesCanonicalPath.isEmpty() && !seriesIds.isEmpty())
        seriesLines = readCatalogJsonlByIds(args.seriesCanonicalPath, QStringLiteral("series_id"), seriesIds);

    json::Writer writer;
    writer.startObject().key("signature").value(args.signature);
    // Each list is written even when the answer lacks it or has another type there, so readers of
    // the file find an array under each of these keys.
    for (const char *key : {"movieScores", "seriesScores", "watchedMovieIds", "watchedSeriesIds"}) {
        writer.key(key);
        const json::Value *value = computed.IsObject() ? json::member(computed, key) : nullptr;
        if (value && value->IsArray())
            writer.value(*value);
        else
            writer.startArray().endArray();
    }
    writer.key("rows").startArray();
    if (rows && rows->IsArray()) {
        for (const json::Value &row : rows->GetArray()) {
            if (!row.IsObject())
                continue;
            const bool series = textOf(json::member(row, "kind")) == u"series";
            const auto &lines = series ? seriesLines : movieLines;
            // Borrowed pointers into the two maps above, which must stay alive until the row is
            // written. The items follow the order of the ids, and an id without a line in the file
            // is passed over.
            QList<const json::Value *> items;
            const json::Value *ids = json::member(row, "ids");
            if (ids && ids->IsArray()) {
                for (const json::Value &id : ids->GetArray()) {
                    if (const auto it = lines.constFind(_readIntValue(&id)); it != lines.cend())
                        items.append(it->get());
                }
            }
            // A row that has lost all its titles is not written, in line with the rule that a rail
            // has at least one.
            if (items.isEmpty())
                continue;
            writer.startObject();
            for (const char *key : {"kind", "familyKey", "score"}) {
                writer.key(key);
                // A missing field is written as null. On reading, a null family key becomes empty
                // text and its row is dropped.
                if (const json::Value *value = json::member(row, key))
                    writer.value(*value);
                else
                    writer.null();
            }
            writer.key("items").startArray();
            for (const json::Value *item : items)
                writer.value(*item);
            writer.endArray().endObject();
        }
    }
    writer.endArray().endObject();
    const QByteArray bytes = writer.data();
    // No path: the rails are not to be kept (see the disk road).
    if (!args.cachePath.isEmpty())
        writeDerivedCacheFile(args.cachePath, bytes);
    // Counts runs that reached the end, whether or not a cache path was given.
    diskComputeCount.fetchAndAddRelaxed(1);
    return bytes;
}

// Takes the arguments by value and moves them into the gate, so the work does not refer to a
// caller that may end before it.
QCoro::Task<QByteArray> _runHomeGenreDiskCompute(_HomeGenreDiskArgs args)
{
    auto computing = gatedCatalogCompute([](_HomeGenreDiskArgs input) { return _homeGenreDiskCompute(input); },
        std::move(args), home_genre_names::diskLabel);
    co_return co_await std::move(computing);
}

// A missing, unreadable or non-object file reads as none, and so does an empty path, which cannot
// be opened. The signature is not checked here; diskRoad decides whether the content is current,
// stale or of another generation.
std::optional<json::Document> _readHomeGenreCacheFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<json::Document> document = json::parse(file.readAll());
    if (!document || !document->IsObject())
        return std::nullopt;
    return document;
}

// Reads the fresh bytes and the cache file alike, so both pass the same checks. Nothing is caught
// here: an exception from building a title goes up to diskRoad, whose handler leaves the rails to
// the memory road.
_HomeGenreDiskResult _diskResultFromRaw(const json::Value &raw, const QString &language)
{
    _HomeGenreDiskResult result;
    if (!raw.IsObject())
        return result;
    result.preferences.movieScores = scoresFromRaw(json::member(raw, "movieScores"), language);
    result.preferences.seriesScores = scoresFromRaw(json::member(raw, "seriesScores"), language);
    const json::Value *rows = json::member(raw, "rows");
    if (!rows || !rows->IsArray())
        return result;
    for (const json::Value &item : rows->GetArray()) {
        if (!item.IsObject())
            continue;
        const QString key = textOf(json::member(item, "familyKey"));
        const json::Value *items = json::member(item, "items");
        if (key.isEmpty() || !items || !items->IsArray())
            continue;
        HomeGenreRecommendationRow row;
        row.score
            = {key, discoveryGenreLabel(key, language), static_cast<int>(_readIntValue(json::member(item, "score")))};
        const bool series = textOf(json::member(item, "kind")) == u"series";
        row.kind = series ? HomeGenreRecommendationKind::series : HomeGenreRecommendationKind::movie;
        for (const json::Value &title : items->GetArray()) {
            if (!title.IsObject())
                continue;
            if (series)
                row.series.append(Series::fromJson(title));
            else
                row.movies.append(Movie::fromJson(title));
        }
        // A row whose items all fail to be objects ends up without titles and is left out, so the
        // rows handed on keep the rule of at least one title.
        if (!row.movies.isEmpty() || !row.series.isEmpty())
            result.rows.append(std::move(row));
    }
    return result;
}

// Forgets the last started signature, so that a recomputation for the same inputs can be started
// again. Like diskRoad, which uses that value, it belongs on the UI thread.
void _resetHomeGenreRevalidation()
{
    lastHomeGenreRevalidateSignature().clear();
}

int _homeGenreDiskComputeCount()
{
    return diskComputeCount.loadRelaxed();
}

} // namespace orvanel
