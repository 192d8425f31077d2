/*
 * Produces the downloaded catalog of each kind with hidden categories removed, and adult-looking
 * titles too for movies and series. The three providers share buildRaw, with RawKind supplying the
 * calls that differ. A run checks the cold window, obtains a read pass, and tries the raw file
 * through the gate; without a readable file it takes the box cache and filters that in slices.
 * Both routes apply the same visibility rule, so the source does not change what may be seen.
 * Filtered movies from the box cache are remembered in one process-wide memo until it is replaced
 * or forgotten.
 */
#include "core/catalog_providers/raw_catalog_providers.h"

#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/catalog_memos.h"

#include "core/catalog/adult_title_filter.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"

namespace orvanel {

Q_LOGGING_CATEGORY(lcCatalogViews, "orvanel.catalog.views")

namespace {

constexpr int kFilterYieldEvery = 750;

// An item without a category is never hidden, since there is no id to look up.
bool isHidden(const std::optional<QString> &categoryId, const QSet<QString> &hiddenIds)
{
    return categoryId && hiddenIds.contains(*categoryId);
}

// Parses and filters line by line, so dropped items are not collected first. The callback returns
// true to go on reading and false to stop.
template<typename T>
QList<T> readVisible(const CatalogFile &path, const QSet<QString> &hiddenIds, bool dropAdult, int limit)
{
    QList<T> out;
    // No JsonTextCache here: it keys its texts by the bytes of the parsed line, and the reader
    // reuses that memory for the next line.
    readCatalogJsonl(path, [&](const json::Value &map) {
        T item = T::fromJson(map);
        // The name is tested before the item is moved into the result. For live channels dropAdult
        // is false and the title test is not run.
        if (dropAdult && isLikelyAdultVodTitle(item.name))
            return true;
        if (isHidden(item.categoryId, hiddenIds))
            return true;
        out.append(std::move(item));
        // Dropped items returned earlier and do not count towards the limit. With a limit of 1 the
        // first kept item stops the read; with 0 the whole file is read.
        return limit <= 0 || out.size() < limit;
    });
    return out;
}

// The input of a gated read, bundled because the job function takes a single request.
struct DiskRead {
    CatalogFile path;
    QSet<QString> hiddenIds;
};

// Not a coroutine: it passes on the gate's task. The path and ids are moved into the request and
// dropAdult is captured by value, so nothing in the job refers to this call's variables. The limit
// of 0 reads the entire file.
template<typename T>
QCoro::Task<QList<T>> readDiskGated(CatalogFile path, QSet<QString> hiddenIds, bool dropAdult, QString label)
{
    auto read = [dropAdult](DiskRead request) { return readVisible<T>(request.path, request.hiddenIds, dropAdult, 0); };
    return gatedCatalogCompute(std::move(read), DiskRead {std::move(path), std::move(hiddenIds)}, std::move(label));
}

// Takes the list and the ids by value, so the coroutine frame keeps them alive while it is
// suspended and later changes to the caller's copies have no effect here.
template<typename T> QCoro::Task<QList<T>> filterCooperatively(QList<T> items, QSet<QString> hiddenIds, bool dropAdult)
{
    QList<T> out;
    qsizetype examined = 0;
    // as_const keeps the loop from detaching the shared list, which would copy every item.
    for (const T &item : std::as_const(items)) {
        // Must stay the same rule as in readVisible, or a catalog would look different depending
        // on whether it came from the file or the box cache.
        const bool keep = !isHidden(item.categoryId, hiddenIds) && !(dropAdult && isLikelyAdultVodTitle(item.name));
        if (keep)
            out.append(item);
        // Counts examined items, not kept ones, so a long stretch of hidden items yields as well.
        // 1500 items yield twice, after the 750th and the 1500th; 749 items do not yield.
        if (++examined % kFilterYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return out;
}

// One entry for the whole process: the box-cache list last filtered (compared by identity: the
// cache hands out the same list again while its entry is unchanged), the hidden set it was
// filtered with, and the result.
struct MovieFilterMemo {
    QList<Movie> source;
    QSet<QString> hiddenIds;
    QList<Movie> result;
};
// The static is built on first use and is the one object that filterCachedMovies and
// forgetFilteredCatalogMemo both work on.
std::optional<MovieFilterMemo> &movieFilterMemo()
{
    static std::optional<MovieFilterMemo> memo;
    return memo;
}

} // namespace

// Drops the remembered lists and with them the memo's hold on their storage. The next box cache
// read of movies is then filtered afresh.
void forgetFilteredCatalogMemo()
{
    movieFilterMemo().reset();
}

namespace {

// Returns the remembered result when both the source list and the hidden set match, and otherwise
// filters and replaces the entry.
QCoro::Task<QList<Movie>> filterCachedMovies(QList<Movie> cached, QSet<QString> hiddenIds)
{
    auto &memo = movieFilterMemo();
    // isSharedWith compares storage, not contents, so an equal list loaded separately counts as a
    // miss. Because the memo holds the source, its storage cannot be freed and reused by another
    // list, which keeps this comparison reliable. The const reference makes the return a copy, so
    // the memo keeps its result.
    if (memo && memo->source.isSharedWith(cached) && memo->hiddenIds == hiddenIds)
        co_return static_cast<const QList<Movie> &>(memo->result);
    // The arguments are copied, not moved, because both are needed again for the memo. Copying a
    // QList only shares its storage, which is also what the identity test relies on.
    QList<Movie> result = co_await _filterVodCatalogCooperatively(cached, hiddenIds);
    // Stored only after filtering has finished, so a failure leaves the earlier entry as it was.
    // The reference stays valid across the await because it names the static optional, not the
    // entry inside it.
    memo = MovieFilterMemo {cached, hiddenIds, result};
    co_return result;
}

// What differs between the three raw providers.
template<typename T> struct RawKind;

// The movie calls. This is the only kind whose box cache filter goes through the memo.
template<> struct RawKind<Movie> {
    static const QString &kind() { return catalog_kind::movies; }
    static HiddenCategoriesNotifier *hidden(Scope &scope) { return hiddenVodCategoryIdsProvider(scope); }
    static QCoro::Task<QList<Movie>> readDisk(CatalogFile path, QSet<QString> hiddenIds)
    {
        return _readDiskMovies(std::move(path), std::move(hiddenIds));
    }
    static QCoro::Task<QList<Movie>> readCache(CatalogCache cache, CatalogReadPass pass)
    {
        // A coroutine, so that the handle outlives the read.
        co_return co_await cache.getCachedVodMovies(std::move(pass));
    }
    static QCoro::Task<QList<Movie>> filter(QList<Movie> cached, QSet<QString> hiddenIds)
    {
        return filterCachedMovies(std::move(cached), std::move(hiddenIds));
    }
};

// The series calls. They drop adult titles like the movie calls, but the box cache list is
// filtered again on each run.
template<> struct RawKind<Series> {
    static const QString &kind() { return catalog_kind::series; }
    static HiddenCategoriesNotifier *hidden(Scope &scope) { return hiddenSeriesCategoryIdsProvider(scope); }
    static QCoro::Task<QList<Series>> readDisk(CatalogFile path, QSet<QString> hiddenIds)
    {
        return _readDiskSeries(std::move(path), std::move(hiddenIds));
    }
    static QCoro::Task<QList<Series>> readCache(CatalogCache cache, CatalogReadPass pass)
    {
        // A coroutine, so that the handle outlives the read.
        co_return co_await cache.getCachedSeries(std::move(pass));
    }
    static QCoro::Task<QList<Series>> filter(QList<Series> cached, QSet<QString> hiddenIds)
    {
        return _filterSeriesCatalogCooperatively(std::move(cached), std::move(hiddenIds));
    }
};

// The live calls. Channels are judged by category alone, on the file route and on the box cache
// route.
template<> struct RawKind<StreamItem> {
    static const QString &kind() { return catalog_kind::live; }
    static HiddenCategoriesNotifier *hidden(Scope &scope) { return hiddenLiveCategoryIdsProvider(scope); }
    static QCoro::Task<QList<StreamItem>> readDisk(CatalogFile path, QSet<QString> hiddenIds)
    {
        return _readDiskLive(std::move(path), std::move(hiddenIds));
    }
    static QCoro::Task<QList<StreamItem>> readCache(CatalogCache cache, CatalogReadPass pass)
    {
        // A coroutine, so that the handle outlives the read.
        co_return co_await cache.getCachedLiveStreams(std::move(pass));
    }
    static QCoro::Task<QList<StreamItem>> filter(QList<StreamItem> cached, QSet<QString> hiddenIds)
    {
        return _filterLiveCatalogCooperatively(std::move(cached), std::move(hiddenIds));
    }
};

// Turns every std::exception from the storage or the read into an empty list, so buildRaw needs no
// handler around its last resort.
template<typename T> QCoro::Task<QList<T>> readBoxCache(Scope *scope, std::optional<CatalogReadPass> pass)
{
    // Without a pass (no profile open) there is no catalog to read.
    if (!pass)
        co_return QList<T> {};
    // The box cache answers an empty list for anything it cannot read; so does a storage failure.
    try {
        auto task = RawKind<T>::readCache(CatalogCache(*localStorageProvider(*scope)), std::move(*pass));
        // Awaited here and not returned as a task, because an exception from the read would
        // otherwise bypass the handler below.
        QList<T> cached = co_await std::move(task);
        co_return cached;
    } catch (const std::exception &error) {
        qCDebug(lcCatalogViews) << "[CATALOG] box cache of" << RawKind<T>::kind() << "unreadable:" << error.what();
    }
    co_return QList<T> {};
}

// Tries the raw file first and the box cache second. If neither yields anything the result is an
// empty list, still reported as coming from the box cache.
template<typename T> QCoro::Task<QList<T>> buildRaw(Scope *scope, ViewRun run)
{
    const QString kind = RawKind<T>::kind();
    ColdWindowFlag *downloading = coldWindowHidesEverything(*scope, kind);
    // Registered before the test, so that a run which stays loading is still tied to the flag that
    // will end the wait.
    run.watch(downloading, &ColdWindowFlag::changed);
    if (downloading->value())
        throw StayLoading {true};

    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    HiddenCategoriesNotifier *hidden = RawKind<T>::hidden(*scope);
    run.watch(hidden, &HiddenCategoriesNotifier::changed);
    // The profile and the hidden ids are fixed before the first await, so the file read and the
    // fallback in one run filter for the same state. The watches above cover later changes.
    const std::optional<QString> profileId = profile->state();
    const QSet<QString> hiddenIds = hidden->stateSet();
    // One pass serves both the file lookup and the box cache read, so the two cannot refer to
    // different catalogs. The call stands outside the try block, where its exceptions are not
    // taken for an unreadable file.
    const std::optional<CatalogReadPass> pass = requireReadableCatalog(run, *scope, profileId, kind, false);

    const std::optional<CatalogFile> path = _catalogDiskPathIfExists(pass, kind, false);
    if (path) {
        try {
            auto task = RawKind<T>::readDisk(*path, hiddenIds);
            QList<T> items = co_await std::move(task);
            // The file is the catalog, also when nothing in it is visible: a playlist without
            // films has none, whatever an older catalog left in the box cache.
            run.setSource(catalog_view_sources::file);
            co_return items;
        } catch (const std::exception &error) {
            // Not reported: the box cache stands in for an unreadable file.
            qCDebug(lcCatalogViews) << "[CATALOG] raw" << kind << "file unreadable:" << error.what();
        }
    }

    // Reached when there is no file or its read threw. A file that was read but had nothing
    // visible has already returned above.
    auto cachedTask = readBoxCache<T>(scope, pass);
    QList<T> cached = co_await std::move(cachedTask);
    auto filterTask = RawKind<T>::filter(std::move(cached), hiddenIds);
    QList<T> visible = co_await std::move(filterTask);
    run.setSource(catalog_view_sources::boxCache);
    co_return visible;
}

// The view is found in the scope by its key, so each item type needs a key of its own.
template<typename T> CatalogViewProvider<QList<T>> *rawProvider(Scope &scope, const QString &key)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<T>>(scope, key, [scopePtr](ViewRun run) { return buildRaw<T>(scopePtr, std::move(run)); });
}

} // namespace

std::optional<QString> catalogCacheProfileId(const std::optional<QString> &profileId)
{
    if (profileId && isValidProfileId(*profileId))
        return profileId;
    return std::nullopt;
}

MovieListProvider *vodMoviesCatalogRawProvider(Scope &scope)
{
    return rawProvider<Movie>(scope, catalog_view_keys::vodMoviesCatalogRaw);
}

SeriesListProvider *vodSeriesCatalogRawProvider(Scope &scope)
{
    return rawProvider<Series>(scope, catalog_view_keys::vodSeriesCatalogRaw);
}

LiveListProvider *liveStreamsCatalogRawProvider(Scope &scope)
{
    return rawProvider<StreamItem>(scope, catalog_view_keys::liveStreamsCatalogRaw);
}

// The pass decides which path is asked for; existing() then reduces a path without a file to none,
// which callers treat as nothing to read.
std::optional<CatalogFile> _catalogDiskPathIfExists(
    const std::optional<CatalogReadPass> &pass, const QString &kind, bool canonical)
{
    if (!pass)
        return std::nullopt;
    return CatalogReadPass::existing(canonical ? pass->canonicalPath(kind) : pass->rawPath(kind));
}

// The true asks for adult-looking titles to be dropped, matching _filterVodCatalogCooperatively.
QCoro::Task<QList<Movie>> _readDiskMovies(CatalogFile path, QSet<QString> hiddenIds)
{
    return readDiskGated<Movie>(std::move(path), std::move(hiddenIds), true, QStringLiteral("read_disk_movies"));
}

QCoro::Task<QList<Series>> _readDiskSeries(CatalogFile path, QSet<QString> hiddenIds)
{
    return readDiskGated<Series>(std::move(path), std::move(hiddenIds), true, QStringLiteral("read_disk_series"));
}

QCoro::Task<QList<StreamItem>> _readDiskLive(CatalogFile path, QSet<QString> hiddenIds)
{
    return readDiskGated<StreamItem>(std::move(path), std::move(hiddenIds), false, QStringLiteral("read_disk_live"));
}

QCoro::Task<QList<Movie>> _filterVodCatalogCooperatively(QList<Movie> items, QSet<QString> hiddenIds)
{
    return filterCooperatively<Movie>(std::move(items), std::move(hiddenIds), true);
}

QCoro::Task<QList<Series>> _filterSeriesCatalogCooperatively(QList<Series> items, QSet<QString> hiddenIds)
{
    return filterCooperatively<Series>(std::move(items), std::move(hiddenIds), true);
}

// The false matches _readDiskLive: channel names are not tested for adult content on either route.
QCoro::Task<QList<StreamItem>> _filterLiveCatalogCooperatively(QList<StreamItem> items, QSet<QString> hiddenIds)
{
    return filterCooperatively<StreamItem>(std::move(items), std::move(hiddenIds), false);
}

// Reads on the calling thread, so the home views call it from inside a background job. Here the
// caller decides about adult titles, while readVisibleSeries always drops them.
QList<Movie> readVisibleMovies(const CatalogFile &path, const QSet<QString> &hiddenIds, bool dropAdultTitles, int limit)
{
    return readVisible<Movie>(path, hiddenIds, dropAdultTitles, limit);
}

QList<Series> readVisibleSeries(const CatalogFile &path, const QSet<QString> &hiddenIds, int limit)
{
    return readVisible<Series>(path, hiddenIds, true, limit);
}

// Returns the first visible channels in file order. A limit of 100 means 100 kept channels,
// however many hidden ones lie between them.
QList<StreamItem> readVisibleLive(const CatalogFile &path, const QSet<QString> &hiddenIds, int limit)
{
    return readVisible<StreamItem>(path, hiddenIds, false, limit);
}

} // namespace orvanel
