/*
 * Builds the grouped views of movies, series and live channels and hands each out as a provider
 * tied to a scope. A run first checks the cold-window flags, then takes snapshots of the profile
 * and hidden categories, then tries the catalog file on disk, and only then waits for the raw list
 * and groups it. Movies and series share one templated coroutine, live channels have their own,
 * and both end in the same grouping step. The run object is the shared thread through all of this:
 * it collects the watched signals, records which source answered, and says after a suspension
 * whether the result is still wanted.
 */
#include "core/catalog_providers/canonical_catalog_providers.h"

#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/catalog_signature.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/gated_catalog.h"

#include <QHash>

namespace orvanel {

namespace {

// One request type serves all three kinds: each fills its own list and leaves the other two empty.
// Everything is held by value, so the grouping never refers back to the locals of the coroutine
// that asked for it.
struct GroupingRequest {
    QList<Movie> movies;
    QList<Series> series;
    QList<StreamItem> channels;
    CatalogProfilePreferences preferences;
};

// Maps each id to its position in the list. QHash::insert replaces the value of an existing key,
// so a repeated id keeps its last position: ids 7, 9, 7 give 7 -> 2 and 9 -> 1.
template<typename T> QHash<std::int64_t, qsizetype> lastIndexById(const QList<T> &items, std::int64_t T::*id)
{
    QHash<std::int64_t, qsizetype> index;
    index.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        index.insert(items[i].*id, i);
    return index;
}

// What differs between the movie and series views.
template<typename T> struct CanonicalKind;

// Static adapters that let the shared coroutines work on movies without knowing their providers,
// cache calls or id field. A function added here for use in groupRawList is needed in all three
// specialisations, while one used only by buildCanonicalVod is needed for movies and series alone.
template<> struct CanonicalKind<Movie> {
    static const QString &kind() { return catalog_kind::movies; }
    static QString label() { return QStringLiteral("canonical_movie_primaries"); }
    static HiddenCategoriesNotifier *hidden(Scope &scope) { return hiddenVodCategoryIdsProvider(scope); }
    static MovieListProvider *rawProvider(Scope &scope) { return vodMoviesCatalogRawProvider(scope); }
    static QCoro::Task<QList<Movie>> readDisk(CatalogFile path, QSet<QString> hiddenIds)
    {
        return _readDiskMovies(std::move(path), std::move(hiddenIds));
    }
    // Returns the grouping's own items as they are, unlike groupInBackground, which maps them back
    // onto rows of the raw list.
    static QList<Movie> groupInline(const QList<Movie> &raw, const CatalogProfilePreferences &preferences)
    {
        return canonicalMovies(raw, preferences);
    }
    static QList<Movie> groupInBackground(GroupingRequest request)
    {
        return _rebuiltCanonicalMovies(request.movies, request.preferences);
    }
    // The braces fill GroupingRequest by position, so the order of its fields matters here:
    // movies, series, channels, preferences.
    static GroupingRequest request(QList<Movie> raw, CatalogProfilePreferences preferences)
    {
        return GroupingRequest {std::move(raw), {}, {}, std::move(preferences)};
    }
    static std::optional<qint64> version(const CatalogCache &cache, const CatalogReadPass &pass)
    {
        return cache.getCachedVodMoviesVersion(pass);
    }
    // Flattens the kind's own cache entry into a pair of items and signature, so that groupRawList
    // can compare signatures the same way for every kind. No entry gives nullopt, which the caller
    // treats as a miss.
    static QCoro::Task<std::optional<std::pair<QList<Movie>, QString>>> readCached(
        CatalogCache cache, CatalogReadPass pass)
    {
        auto task = cache.getCachedCanonicalVodMovies(std::move(pass));
        std::optional<CachedCanonicalVodMovies> entry = co_await std::move(task);
        if (!entry)
            co_return std::nullopt;
        co_return std::make_pair(std::move(entry->movies), std::move(entry->signature));
    }
    // The parameters are taken by value because a coroutine keeps its own copy of them in its
    // frame; references could dangle once the save suspends.
    static QCoro::Task<> save(
        CatalogCache cache, QString signature, QList<Movie> items, std::optional<QString> profileId)
    {
        co_await cache.saveCachedCanonicalVodMovies(std::move(signature), std::move(items), std::move(profileId));
    }
};

// Same contract as the movie adapters, with the series list in the second slot of the request.
template<> struct CanonicalKind<Series> {
    static const QString &kind() { return catalog_kind::series; }
    static QString label() { return QStringLiteral("canonical_series_primaries"); }
    static HiddenCategoriesNotifier *hidden(Scope &scope) { return hiddenSeriesCategoryIdsProvider(scope); }
    static SeriesListProvider *rawProvider(Scope &scope) { return vodSeriesCatalogRawProvider(scope); }
    static QCoro::Task<QList<Series>> readDisk(CatalogFile path, QSet<QString> hiddenIds)
    {
        return _readDiskSeries(std::move(path), std::move(hiddenIds));
    }
    static QList<Series> groupInline(const QList<Series> &raw, const CatalogProfilePreferences &preferences)
    {
        return canonicalSeries(raw, preferences);
    }
    static QList<Series> groupInBackground(GroupingRequest request)
    {
        return _rebuiltCanonicalSeries(request.series, request.preferences);
    }
    static GroupingRequest request(QList<Series> raw, CatalogProfilePreferences preferences)
    {
        return GroupingRequest {{}, std::move(raw), {}, std::move(preferences)};
    }
    static std::optional<qint64> version(const CatalogCache &cache, const CatalogReadPass &pass)
    {
        return cache.getCachedSeriesVersion(pass);
    }
    static QCoro::Task<std::optional<std::pair<QList<Series>, QString>>> readCached(
        CatalogCache cache, CatalogReadPass pass)
    {
        auto task = cache.getCachedCanonicalSeries(std::move(pass));
        std::optional<CachedCanonicalSeries> entry = co_await std::move(task);
        if (!entry)
            co_return std::nullopt;
        co_return std::make_pair(std::move(entry->series), std::move(entry->signature));
    }
    static QCoro::Task<> save(
        CatalogCache cache, QString signature, QList<Series> items, std::optional<QString> profileId)
    {
        co_await cache.saveCachedCanonicalSeries(std::move(signature), std::move(items), std::move(profileId));
    }
};

// Has no hidden, rawProvider or readDisk, so buildCanonicalVod cannot be instantiated for
// channels. buildLive names those sources itself and uses this specialisation only through
// groupRawList.
template<> struct CanonicalKind<StreamItem> {
    static const QString &kind() { return catalog_kind::live; }
    static QString label() { return QStringLiteral("canonical_live_ids"); }
    static QList<StreamItem> groupInline(const QList<StreamItem> &raw, const CatalogProfilePreferences &preferences)
    {
        return canonicalLiveStreams(raw, preferences);
    }
    static QList<StreamItem> groupInBackground(GroupingRequest request)
    {
        return _rebuiltCanonicalLive(request.channels, request.preferences);
    }
    static GroupingRequest request(QList<StreamItem> raw, CatalogProfilePreferences preferences)
    {
        return GroupingRequest {{}, {}, std::move(raw), std::move(preferences)};
    }
    static std::optional<qint64> version(const CatalogCache &cache, const CatalogReadPass &pass)
    {
        return cache.getCachedLiveStreamsVersion(pass);
    }
    static QCoro::Task<std::optional<std::pair<QList<StreamItem>, QString>>> readCached(
        CatalogCache cache, CatalogReadPass pass)
    {
        auto task = cache.getCachedCanonicalLiveStreams(std::move(pass));
        std::optional<CachedCanonicalLiveStreams> entry = co_await std::move(task);
        if (!entry)
            co_return std::nullopt;
        co_return std::make_pair(std::move(entry->streams), std::move(entry->signature));
    }
    static QCoro::Task<> save(
        CatalogCache cache, QString signature, QList<StreamItem> items, std::optional<QString> profileId)
    {
        co_await cache.saveCachedCanonicalLiveStreams(std::move(signature), std::move(items), std::move(profileId));
    }
};

// Steps from the raw list on: unchanged at 0 or 1 item, grouped inline under 700, else the
// signature cache or the gated grouping (whose result is then stored under the signature).
template<typename T>
QCoro::Task<QList<T>> groupRawList(Scope *scope, ViewRun run, QList<T> raw, CatalogProfilePreferences preferences,
    QSet<QString> hiddenIds, std::optional<QString> profileId, std::optional<CatalogReadPass> pass)
{
    using Kind = CanonicalKind<T>;
    // Covers the empty list too, so nothing below has to deal with zero items, and no empty
    // grouping is stored because of an empty raw list.
    if (raw.size() <= 1) {
        run.setSource(catalog_view_sources::raw);
        co_return raw;
    }
    // The comparison is strict: a list exactly at the limit already takes the cache and gate path.
    // The inline result is neither looked up in the cache nor saved.
    if (raw.size() < kInlineGroupingLimit) {
        run.setSource(catalog_view_sources::inlineGrouping);
        co_return Kind::groupInline(raw, preferences);
    }
    // This is the only use of the scope in this coroutine, and it comes before the first
    // suspension. Keep it that way, or check for staleness before touching the scope again.
    const CatalogCache cache(*localStorageProvider(*scope));
    const std::optional<QString> cacheProfileId = catalogCacheProfileId(profileId);
    // Must be computed before the raw list is moved into the request below, since it reads the
    // list's size. Without a read pass the version part stays empty.
    const QString signature = vodCanonicalSignature(
        raw.size(), preferences, hiddenIds, pass ? Kind::version(cache, *pass) : std::optional<qint64>());
    // Stays empty when there is no read pass, and the run then goes straight to the gated
    // grouping.
    std::optional<std::pair<QList<T>, QString>> cached;
    if (pass) {
        auto cachedTask = Kind::readCached(cache, *pass);
        cached = co_await std::move(cachedTask);
    }
    // A stale run's result is dropped; its provider, and the scope with it, may be gone.
    if (run.isStale())
        co_return {};
    // An entry counts only if its signature equals the one just computed. A matching but empty
    // entry is also treated as a miss, so the list is grouped again.
    if (cached && cached->second == signature && !cached->first.isEmpty()) {
        run.setSource(catalog_view_sources::signatureCache);
        co_return std::move(cached->first);
    }
    // Releases a list that did not match before the grouping starts; otherwise the coroutine frame
    // would hold it until the end of the run.
    cached.reset();
    // The raw list is moved away here and must not be read afterwards.
    auto groupTask
        = gatedCatalogCompute(&Kind::groupInBackground, Kind::request(std::move(raw), preferences), Kind::label());
    QList<T> grouped = co_await std::move(groupTask);
    // Checked again because the grouping suspended. Returning here also keeps a stale run from
    // storing its result.
    if (run.isStale())
        co_return {};
    // The list is passed as a copy because it is still returned below. QList shares its data
    // implicitly, so this does not duplicate the items. The view's value is delivered only after
    // the save has finished.
    auto saveTask = Kind::save(cache, signature, grouped, cacheProfileId);
    co_await std::move(saveTask);
    run.setSource(catalog_view_sources::gate);
    co_return grouped;
}

// Shared by movies and series. The sources are tried from cheapest to dearest, and every return
// after a suspension point is preceded by a stale check, because the scope pointer is used again
// further down.
template<typename T> QCoro::Task<QList<T>> buildCanonicalVod(Scope *scope, ViewRun run)
{
    using Kind = CanonicalKind<T>;
    const QString kind = Kind::kind();
    ColdWindowFlag *pending = coldWindowCanonicalPending(*scope, kind);
    // Hooked before the value is read, so that a run ending in StayLoading is already connected to
    // the flag's changed signal.
    run.watch(pending, &ColdWindowFlag::changed);
    if (pending->value())
        throw StayLoading {true};

    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    HiddenCategoriesNotifier *hidden = Kind::hidden(*scope);
    run.watch(hidden, &HiddenCategoriesNotifier::changed);
    // Profile and hidden ids are copied before the first suspension. The file read and the later
    // grouping thus work with the same values, even if a notifier changes in between.
    const std::optional<QString> profileId = profile->state();
    const QSet<QString> hiddenIds = hidden->stateSet();
    const std::optional<CatalogReadPass> pass = requireReadableCatalog(run, *scope, profileId, kind, true);

    if (const auto path = _catalogDiskPathIfExists(pass, kind, true)) {
        // A file that cannot be read is not an error for the view: any std::exception is logged at
        // debug level and the run goes on to the raw list.
        try {
            auto task = Kind::readDisk(*path, hiddenIds);
            QList<T> items = co_await std::move(task);
            if (run.isStale())
                co_return {};
            // An empty result is not accepted as the answer, whatever made it empty; the run falls
            // through to the raw list.
            if (!items.isEmpty()) {
                run.setSource(catalog_view_sources::file);
                co_return items;
            }
        } catch (const std::exception &error) {
            qCDebug(lcCatalogViews) << "[CATALOG] canonical" << kind << "file unreadable:" << error.what();
        }
    }

    // Past the file: only now do the preferences and the raw list matter.
    CatalogProfilePreferencesNotifier *preferences = catalogProfilePreferencesProvider(*scope);
    // A run answered from the file has returned before this line, so it is not connected to
    // preference changes.
    run.watch(preferences, &CatalogProfilePreferencesNotifier::changed);
    auto rawTask = watchProviderValue(run, Kind::rawProvider(*scope));
    QList<T> raw = co_await std::move(rawTask);
    // Has to come before the next line, which reads the preferences notifier: that pointer may no
    // longer be valid in a stale run. The preferences are read only now, so they are those in
    // force when the raw list arrived.
    if (run.isStale())
        co_return {};
    auto groupTask = groupRawList<T>(scope, run, std::move(raw), preferences->state(), hiddenIds, profileId, pass);
    co_return co_await std::move(groupTask);
}

// Live channels differ from movies and series in two ways: a cold-window flag can make the view
// serve the raw list, and so can the user's preference. The preferences are therefore needed up
// front, not just after the file.
QCoro::Task<QList<StreamItem>> buildLive(Scope *scope, ViewRun run)
{
    const QString kind = catalog_kind::live;
    ColdWindowFlag *downloading = coldWindowHidesEverything(*scope, kind);
    run.watch(downloading, &ColdWindowFlag::changed);
    if (downloading->value())
        throw StayLoading {true};
    LiveListProvider *rawProvider = liveStreamsCatalogRawProvider(*scope);
    ColdWindowFlag *servesRaw = coldWindowServesRaw(*scope, kind);
    run.watch(servesRaw, &ColdWindowFlag::changed);
    // This branch returns before the profile, preferences and hidden categories are hooked, so
    // changes to those do not concern a run that ends here.
    if (servesRaw->value()) {
        auto task = watchProviderValue(run, rawProvider);
        QList<StreamItem> raw = co_await std::move(task);
        run.setSource(catalog_view_sources::raw);
        co_return raw;
    }

    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    CatalogProfilePreferencesNotifier *preferences = catalogProfilePreferencesProvider(*scope);
    run.watch(preferences, &CatalogProfilePreferencesNotifier::changed);
    HiddenCategoriesNotifier *hidden = hiddenLiveCategoryIdsProvider(*scope);
    run.watch(hidden, &HiddenCategoriesNotifier::changed);
    const std::optional<QString> profileId = profile->state();
    // One snapshot decides both tests of showRawIptvSources below. Reading the notifier again
    // after a suspension could skip the file and then group anyway, or the reverse.
    const CatalogProfilePreferences prefs = preferences->state();
    const QSet<QString> hiddenIds = hidden->stateSet();
    const std::optional<CatalogReadPass> pass = requireReadableCatalog(run, *scope, profileId, kind, true);

    // The file holds the canonical list, so it is no use to a profile that wants the raw sources.
    if (!prefs.showRawIptvSources) {
        if (const auto path = _catalogDiskPathIfExists(pass, kind, true)) {
            try {
                auto task = _readDiskLive(*path, hiddenIds);
                QList<StreamItem> items = co_await std::move(task);
                if (run.isStale())
                    co_return {};
                // As with movies and series, an empty file result or a failed read leads on to the
                // raw list.
                if (!items.isEmpty()) {
                    run.setSource(catalog_view_sources::file);
                    co_return items;
                }
            } catch (const std::exception &error) {
                qCDebug(lcCatalogViews) << "[CATALOG] canonical live file unreadable:" << error.what();
            }
        }
    }

    auto rawTask = watchProviderValue(run, rawProvider);
    QList<StreamItem> raw = co_await std::move(rawTask);
    if (run.isStale())
        co_return {};
    if (prefs.showRawIptvSources) {
        run.setSource(catalog_view_sources::raw);
        co_return raw;
    }
    auto groupTask = groupRawList<StreamItem>(scope, run, std::move(raw), prefs, hiddenIds, profileId, pass);
    co_return co_await std::move(groupTask);
}

// Adapts a build coroutine to the callback that scopedView expects. The lambda captures a pointer
// to the scope and the build function by value, so it holds no reference to this call's
// parameters.
template<typename T, typename Build>
CatalogViewProvider<QList<T>> *viewProvider(Scope &scope, const QString &key, Build build)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<T>>(scope, key, [scopePtr, build](ViewRun run) { return build(scopePtr, std::move(run)); });
}

} // namespace

// Lets canonicalMovies choose the primaries, then returns the matching raw rows in the primaries'
// order. Only the backdrop, icon and TMDB id are carried over; any other field that the grouping
// changed is replaced by the raw row's value. With raw ids 5, 8, 5 and a primary with id 5, the
// result is raw[2] with the primary's artwork.
QList<Movie> _rebuiltCanonicalMovies(const QList<Movie> &raw, const CatalogProfilePreferences &preferences)
{
    const QList<Movie> primaries = canonicalMovies(raw, preferences);
    const QHash<std::int64_t, qsizetype> index = _lastIndexById(raw);
    QList<Movie> out;
    out.reserve(primaries.size());
    for (const Movie &primary : primaries) {
        // A primary whose id is not in the raw list is skipped, so the result can be shorter than
        // the list of primaries but never longer.
        const auto at = index.constFind(primary.streamId);
        if (at == index.constEnd())
            continue;
        // The braces are matched by position, so their order must follow the fields that copyWith
        // takes.
        out.append(raw[*at].copyWith({primary.backdrop, primary.streamIcon, primary.tmdbId}));
    }
    return out;
}

// Same steps as for movies, keyed by the series id and carrying over the cover in place of the
// stream icon.
QList<Series> _rebuiltCanonicalSeries(const QList<Series> &raw, const CatalogProfilePreferences &preferences)
{
    const QList<Series> primaries = canonicalSeries(raw, preferences);
    const QHash<std::int64_t, qsizetype> index = _lastIndexById(raw);
    QList<Series> out;
    out.reserve(primaries.size());
    for (const Series &primary : primaries) {
        const auto at = index.constFind(primary.seriesId);
        if (at == index.constEnd())
            continue;
        out.append(raw[*at].copyWith({primary.backdrop, primary.cover, primary.tmdbId}));
    }
    return out;
}

// Nothing is carried over from the primary here: the grouping decides which channels appear and in
// what order, and the raw row is returned unchanged.
QList<StreamItem> _rebuiltCanonicalLive(const QList<StreamItem> &raw, const CatalogProfilePreferences &preferences)
{
    const QList<StreamItem> primaries = canonicalLiveStreams(raw, preferences);
    const QHash<std::int64_t, qsizetype> index = _lastIndexById(raw);
    QList<StreamItem> out;
    out.reserve(primaries.size());
    for (const StreamItem &primary : primaries) {
        const auto at = index.constFind(primary.streamId);
        if (at != index.constEnd())
            out.append(raw[*at]);
    }
    return out;
}

// These overloads choose the id field by item type, so callers need not name it: streamId for
// movies and channels, seriesId for series.
QHash<std::int64_t, qsizetype> _lastIndexById(const QList<Movie> &movies)
{
    return lastIndexById(movies, &Movie::streamId);
}

QHash<std::int64_t, qsizetype> _lastIndexById(const QList<Series> &series)
{
    return lastIndexById(series, &Series::seriesId);
}

QHash<std::int64_t, qsizetype> _lastIndexById(const QList<StreamItem> &channels)
{
    return lastIndexById(channels, &StreamItem::streamId);
}

MovieListProvider *vodMoviesCanonicalCatalogProvider(Scope &scope)
{
    return viewProvider<Movie>(scope, catalog_view_keys::vodMoviesCanonicalCatalog, &buildCanonicalVod<Movie>);
}

SeriesListProvider *vodSeriesCanonicalCatalogProvider(Scope &scope)
{
    return viewProvider<Series>(scope, catalog_view_keys::vodSeriesCanonicalCatalog, &buildCanonicalVod<Series>);
}

LiveListProvider *liveStreamsCatalogProvider(Scope &scope)
{
    return viewProvider<StreamItem>(scope, catalog_view_keys::liveStreamsCatalog, &buildLive);
}

} // namespace orvanel
