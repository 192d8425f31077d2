/*
 * Binds the shared discovery template to movies and publishes its steps as providers held in a
 * scope. MovieDiscovery supplies the types, limits, pickers and provider accessors; Road is the
 * template filled in with them. The provider functions ask Road for a view under a fixed key,
 * naming the Road member that computes it. The history snapshot is the exception: a notifier of
 * its own follows the watch history and signals when the digest differs. Invalidation starts at
 * the disk result, and the remaining functions hand single steps on to the template or its
 * helpers.
 */
#include "core/vod/discovery/vod_discovery_providers.h"

#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/discovery/discovery_provider_road.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/vod/vod_catalog_providers.h"

#include <QLoggingCategory>

namespace orvanel {

Q_LOGGING_CATEGORY(lcVodDiscovery, "orvanel.catalog.discovery")

namespace {

// The compile-time description of movies that Road is instantiated with. It has no state: its
// members are types, constants and static functions, so Road reaches the data through the scope
// passed to each accessor. A name changed here must also change wherever the template uses it.
struct MovieDiscovery {
    using Item = Movie;
    using Record = VodDiscoveryPayload;
    using Rail = VodGenreDiscoveryRail;
    using DiskResult = VodDiscoveryDiskResult;
    using DiskArgs = VodDiscoveryDiskArgs;
    using HistoryNotifier = VodDiscoveryHistorySnapshotNotifier;

    static constexpr const char *name = "vod";
    // The JSON keys are part of what ties this description to stored data, so changing one affects
    // files already written with the old key.
    static constexpr const char *idKey = "stream_id";
    static constexpr const char *railKey = "movies";
    static constexpr qsizetype kRecordLimit = kVodDiscoveryPayloadLimit;
    static constexpr int kFamilyCap = kVodDiscoveryGenreFamilyCap;

    static const QLoggingCategory &log() { return lcVodDiscovery(); }
    static const QString &catalogKind() { return catalog_kind::movies; }
    static std::int64_t idOf(const Movie &movie) { return movie.streamId; }
    // Returns a reference into the rail, so the caller can fill the list in place; it is valid as
    // long as the rail is.
    static QList<Movie> &railItems(VodGenreDiscoveryRail &rail) { return rail.movies; }
    static VodDiscoveryPayload recordOf(const Movie &movie) { return VodDiscoveryPayload::fromMovie(movie); }
    static QStringList genresFor(const VodDiscoveryPayload &record, const DiscoveryCategoryNames &categories)
    {
        return _vodGenresForMovie(record, categories);
    }

    static auto *catalogProvider(Scope &scope) { return vodMoviesCanonicalCatalogProvider(scope); }
    static auto *categoriesProvider(Scope &scope) { return vodCategoriesProvider(scope); }
    // These accessors lead to the functions further down, which look up the scope entry under its
    // key. Whoever asks through them therefore shares the provider that outside callers get.
    static auto *diskResultProvider(Scope &scope) { return _vodDiscoveryDiskResultProvider(scope); }
    static auto *historyProvider(Scope &scope) { return _vodDiscoveryHistorySnapshotProvider(scope); }
    static auto *categoryNamesProvider(Scope &scope) { return _vodDiscoveryCategoryNamesProvider(scope); }
    static auto *catalogPayloadProvider(Scope &scope) { return _vodDiscoveryCatalogPayloadProvider(scope); }
    static auto *genreCatalogPayloadProvider(Scope &scope) { return _vodDiscoveryGenreCatalogPayloadProvider(scope); }

    // Deducing the pointer type with auto needs each picker name to stand for a single function;
    // adding an overload makes the initialiser ambiguous.
    static constexpr auto pickMustWatch = &_pickVodMustWatchIds;
    static constexpr auto pickNewArrivals = &_pickVodNewArrivalIds;
    static constexpr auto pickGenreRails = &_pickVodPopularGenreRailIds;
    static constexpr auto pickMustWatchInBackground = &_pickVodMustWatchIdsInBackground;
    static constexpr auto pickNewArrivalsInBackground = &_pickVodNewArrivalIdsInBackground;
    static constexpr auto pickGenreRailsInBackground = &_pickVodPopularGenreRailIdsInBackground;
};

using Road = discovery_road::Road<MovieDiscovery>;

} // namespace

VodDiscoveryHistorySnapshotNotifier::VodDiscoveryHistorySnapshotNotifier(Scope &scope, QObject *parent)
    : QObject(parent), m_scope(&scope)
{
    WatchHistoryNotifier *history = watchHistoryProvider(scope);
    connect(history, &WatchHistoryNotifier::changed, this, &VodDiscoveryHistorySnapshotNotifier::recompute);
    // The first snapshot is taken directly, without a signal, so state() is filled as soon as the
    // object exists.
    m_state = discoveryHistorySnapshotFromMaps(history->entries(), QStringLiteral("movie"));
}

void VodDiscoveryHistorySnapshotNotifier::recompute()
{
    // The digest is rebuilt from the whole history and compared with the previous one. A history
    // change that leaves it equal, such as one the movie digest does not reflect, stops here and
    // wakes no listener.
    DiscoveryHistorySnapshot next
        = discoveryHistorySnapshotFromMaps(watchHistoryProvider(*m_scope)->entries(), QStringLiteral("movie"));
    if (next == m_state)
        return;
    // The new state is stored before the signal, so a slot that calls state() already sees it.
    m_state = std::move(next);
    Q_EMIT changed();
}

VodDiscoveryMoviesProvider *vodDiscoveryMustWatchProvider(Scope &scope)
{
    return Road::view(scope, vod_discovery_keys::mustWatch, &Road::mustWatchRail);
}

VodDiscoveryMoviesProvider *vodDiscoveryNewArrivalsProvider(Scope &scope)
{
    return Road::view(scope, vod_discovery_keys::newArrivals, &Road::newArrivalsRail);
}

VodDiscoveryGenresProvider *vodDiscoveryPopularGenresProvider(Scope &scope)
{
    return Road::view(scope, vod_discovery_keys::popularGenres, &Road::genreRails);
}

VodDiscoveryDiskResultProvider *_vodDiscoveryDiskResultProvider(Scope &scope)
{
    return Road::view(scope, vod_discovery_keys::diskResult, &Road::diskRoad);
}

VodDiscoveryHistorySnapshotNotifier *_vodDiscoveryHistorySnapshotProvider(Scope &scope)
{
    // Unlike its neighbours this is not a Road view, so it needs its own factory. The scope is
    // also the QObject parent, which destroys the notifier with the scope at the latest.
    return scope.get<VodDiscoveryHistorySnapshotNotifier>(vod_discovery_keys::historySnapshot,
        [](Scope &owner) { return new VodDiscoveryHistorySnapshotNotifier(owner, &owner); });
}

VodDiscoveryCategoryNamesProvider *_vodDiscoveryCategoryNamesProvider(Scope &scope)
{
    return Road::view(scope, vod_discovery_keys::categoryNames, &Road::categoryNames);
}

VodDiscoveryPayloadProvider *_vodDiscoveryCatalogPayloadProvider(Scope &scope)
{
    return Road::view(scope, vod_discovery_keys::catalogPayload, &Road::catalogPayload);
}

VodDiscoveryPayloadProvider *_vodDiscoveryGenreCatalogPayloadProvider(Scope &scope)
{
    return Road::view(scope, vod_discovery_keys::genreCatalogPayload, &Road::genreCatalogPayload);
}

void invalidateVodDiscoveryDiskResult(Scope &scope)
{
    // Only a result someone read is computed again; the rails follow it.
    if (auto *provider = qobject_cast<ProviderBase *>(scope.find(vod_discovery_keys::diskResult)))
        provider->refresh();
}

// Has the same effect as invalidateVodDiscoveryDiskResult; the two differ in the slot name they
// are installed under.
void invalidateVodDiscoveryDiskResultForWidget(Scope &scope)
{
    invalidateVodDiscoveryDiskResult(scope);
}

void installVodDiscoveryInvalidation()
{
    // Slots are matched by text, so the compiler does not notice a name that differs from the one
    // the invalidation table expects.
    setPlaylistInvalidationSlot(QStringLiteral("invalidateVodDiscoveryDiskResult"), &invalidateVodDiscoveryDiskResult);
    setPlaylistInvalidationSlot(
        QStringLiteral("invalidateVodDiscoveryDiskResultForWidget"), &invalidateVodDiscoveryDiskResultForWidget);
}

QString _vodDiscoveryDiskSignature(const QString &language, const QString &canonicalPath,
    const DiscoveryCategoryNames &categoryNames, const QString &historySignature)
{
    // The signature involves no movie type, so it comes from a plain function of the
    // discovery_road namespace rather than from Road; reading the cache file works the same way.
    return discovery_road::diskSignature(language, canonicalPath, categoryNames, historySignature);
}

QList<VodDiscoveryPayload> _vodDiscoveryGenreCandidates(
    const QList<VodDiscoveryPayload> &records, const DiscoveryCategoryNames &categories)
{
    return Road::genreCandidates(records, categories);
}

QByteArray _vodDiscoveryDiskCompute(const VodDiscoveryDiskArgs &args)
{
    return Road::diskCompute(args);
}

QCoro::Task<VodDiscoveryDiskResult> _runVodDiscoveryDiskCompute(VodDiscoveryDiskArgs args)
{
    // This is a plain function, not a coroutine: it moves the arguments into Road's call and hands
    // back the task that call returns.
    return Road::runDiskCompute(std::move(args));
}

std::optional<QByteArray> _readVodDiscoveryCacheFile(const QString &path)
{
    return discovery_road::readCacheFile(path);
}

VodDiscoveryDiskResult _vodDiscoveryResultFromRaw(const json::Value &raw)
{
    return Road::resultFromRaw(raw);
}

bool _writeVodDiscoveryCache(const QString &path, const QByteArray &bytes)
{
    return writeDerivedCacheFile(path, bytes);
}

QCoro::Task<QList<Movie>> _moviesForIdsCooperatively(QList<Movie> catalog, QList<std::int64_t> ids)
{
    // Both lists arrive by value and are moved on. QList shares its storage, so passing a large
    // catalog does not copy its movies.
    return Road::itemsForIdsCooperatively(std::move(catalog), std::move(ids));
}

void _resetVodDiscoveryRevalidation()
{
    Road::resetRevalidation();
}

} // namespace orvanel
