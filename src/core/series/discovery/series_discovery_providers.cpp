/*
 * Binds the shared discovery code, the Road template, to the series catalog. A traits struct hands
 * the template its types, limits, source providers and ranking functions, and the provider
 * functions pass Road's compute steps to a view kept in the scope under a fixed key. Those steps
 * find their inputs through the struct's accessors, several of which lead back to the provider
 * functions defined here. Watch history enters through a notifier that signals only when its
 * digest differs, and a playlist refresh enters through two invalidation slots that must first be
 * installed.
 */
#include "core/series/discovery/series_discovery_providers.h"

#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/discovery/discovery_provider_road.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/series/series_providers.h"

#include <QLoggingCategory>

namespace orvanel {

// The category text does not mention series, so a logging filter rule for it also applies to any
// other category registered under the same text.
Q_LOGGING_CATEGORY(lcSeriesDiscovery, "orvanel.catalog.discovery")

namespace {

struct SeriesDiscovery {
    using Item = Series;
    using Record = SeriesDiscoveryItem;
    using Rail = SeriesGenreDiscoveryRail;
    using DiskResult = SeriesDiscoveryDiskResult;
    using DiskArgs = SeriesDiscoveryDiskArgs;
    using HistoryNotifier = SeriesDiscoveryHistorySnapshotNotifier;

    static constexpr const char *name = "series";
    static constexpr const char *idKey = "series_id";
    static constexpr const char *railKey = "series";
    static constexpr qsizetype kRecordLimit = kSeriesDiscoveryItemLimit;
    // The cap holds per family, not for the whole list: three families can give at most 3 x 72 =
    // 216 candidates.
    static constexpr int kFamilyCap = kSeriesDiscoveryGenreFamilyCap;

    static const QLoggingCategory &log() { return lcSeriesDiscovery(); }
    static const QString &catalogKind() { return catalog_kind::series; }
    static std::int64_t idOf(const Series &series) { return series.seriesId; }
    // Returns a mutable reference, so generic code can fill a rail's list without knowing the
    // field's name.
    static QList<Series> &railItems(SeriesGenreDiscoveryRail &rail) { return rail.series; }
    static SeriesDiscoveryItem recordOf(const Series &series) { return SeriesDiscoveryItem::fromSeries(series); }
    static QStringList genresFor(const SeriesDiscoveryItem &record, const DiscoveryCategoryNames &categories)
    {
        return _seriesGenresFor(record, categories);
    }

    static auto *catalogProvider(Scope &scope) { return vodSeriesCanonicalCatalogProvider(scope); }
    static auto *categoriesProvider(Scope &scope) { return seriesCategoriesProvider(scope); }
    // This accessor and the three for category names and payloads return to functions below that
    // call Road::view, so a step needed by several others is reached by its scope key.
    static auto *diskResultProvider(Scope &scope) { return _seriesDiscoveryDiskResultProvider(scope); }
    static auto *historyProvider(Scope &scope) { return _seriesDiscoveryHistorySnapshotProvider(scope); }
    static auto *categoryNamesProvider(Scope &scope) { return _seriesDiscoveryCategoryNamesProvider(scope); }
    static auto *catalogPayloadProvider(Scope &scope) { return _seriesDiscoveryCatalogPayloadProvider(scope); }
    static auto *genreCatalogPayloadProvider(Scope &scope)
    {
        return _seriesDiscoveryGenreCatalogPayloadProvider(scope);
    }

    // With auto, each picker's name must stand for exactly one function; adding an overload to one
    // of them makes its line ambiguous and stops the build.
    static constexpr auto pickMustWatch = &_pickSeriesMustWatchIds;
    static constexpr auto pickNewArrivals = &_pickSeriesNewArrivalIds;
    static constexpr auto pickGenreRails = &_pickSeriesPopularGenreRailIds;
    static constexpr auto pickMustWatchInBackground = &_pickSeriesMustWatchIdsInBackground;
    static constexpr auto pickNewArrivalsInBackground = &_pickSeriesNewArrivalIdsInBackground;
    static constexpr auto pickGenreRailsInBackground = &_pickSeriesPopularGenreRailIdsInBackground;
};

using Road = discovery_road::Road<SeriesDiscovery>;

} // namespace

SeriesDiscoveryHistorySnapshotNotifier::SeriesDiscoveryHistorySnapshotNotifier(Scope &scope, QObject *parent)
    : QObject(parent), m_scope(&scope)
{
    WatchHistoryNotifier *history = watchHistoryProvider(scope);
    connect(history, &WatchHistoryNotifier::changed, this, &SeriesDiscoveryHistorySnapshotNotifier::recompute);
    // The first digest is stored without a signal, since nobody can be connected yet; state() is
    // therefore usable as soon as the object exists.
    m_state = discoveryHistorySnapshotFromMaps(history->entries(), QStringLiteral("series"));
}

void SeriesDiscoveryHistorySnapshotNotifier::recompute()
{
    // The kind text must stay the same as in the constructor, or the comparison below would set
    // digests of two different kinds against each other.
    DiscoveryHistorySnapshot next
        = discoveryHistorySnapshotFromMaps(watchHistoryProvider(*m_scope)->entries(), QStringLiteral("series"));
    // A history change that leaves the series digest equal ends here, so readers of the snapshot
    // are not woken for it.
    if (next == m_state)
        return;
    // Stored before the signal, so a directly connected slot that calls state() already sees the
    // new digest.
    m_state = std::move(next);
    Q_EMIT changed();
}

SeriesDiscoverySeriesProvider *seriesDiscoveryMustWatchProvider(Scope &scope)
{
    return Road::view(scope, series_discovery_keys::mustWatch, &Road::mustWatchRail);
}

SeriesDiscoverySeriesProvider *seriesDiscoveryNewArrivalsProvider(Scope &scope)
{
    return Road::view(scope, series_discovery_keys::newArrivals, &Road::newArrivalsRail);
}

SeriesDiscoveryGenresProvider *seriesDiscoveryPopularGenresProvider(Scope &scope)
{
    return Road::view(scope, series_discovery_keys::popularGenres, &Road::genreRails);
}

// An empty optional differs from a result whose three lists are empty: only the former sends the
// rails to the in-memory ranking.
SeriesDiscoveryDiskResultProvider *_seriesDiscoveryDiskResultProvider(Scope &scope)
{
    return Road::view(scope, series_discovery_keys::diskResult, &Road::diskRoad);
}

SeriesDiscoveryHistorySnapshotNotifier *_seriesDiscoveryHistorySnapshotProvider(Scope &scope)
{
    // The scope is also the notifier's QObject parent, which ties the notifier's life to the scope
    // its raw m_scope pointer refers to.
    return scope.get<SeriesDiscoveryHistorySnapshotNotifier>(series_discovery_keys::historySnapshot,
        [](Scope &owner) { return new SeriesDiscoveryHistorySnapshotNotifier(owner, &owner); });
}

SeriesDiscoveryCategoryNamesProvider *_seriesDiscoveryCategoryNamesProvider(Scope &scope)
{
    return Road::view(scope, series_discovery_keys::categoryNames, &Road::categoryNames);
}

SeriesDiscoveryPayloadProvider *_seriesDiscoveryCatalogPayloadProvider(Scope &scope)
{
    return Road::view(scope, series_discovery_keys::catalogPayload, &Road::catalogPayload);
}

SeriesDiscoveryPayloadProvider *_seriesDiscoveryGenreCatalogPayloadProvider(Scope &scope)
{
    return Road::view(scope, series_discovery_keys::genreCatalogPayload, &Road::genreCatalogPayload);
}

// Looks the provider up by key instead of calling its accessor; qobject_cast turns a null pointer
// into null, so a scope without that provider is left as it is.
void invalidateSeriesDiscoveryDiskResult(Scope &scope)
{
    // Only a result someone read is computed again; the rails follow it.
    if (auto *provider = qobject_cast<ProviderBase *>(scope.find(series_discovery_keys::diskResult)))
        provider->refresh();
}

void invalidateSeriesDiscoveryDiskResultForWidget(Scope &scope)
{
    invalidateSeriesDiscoveryDiskResult(scope);
}

void installSeriesDiscoveryInvalidation()
{
    // Slots are named by text that the compiler does not tie to the function, so renaming a
    // function leaves its slot name unchanged.
    setPlaylistInvalidationSlot(
        QStringLiteral("invalidateSeriesDiscoveryDiskResult"), &invalidateSeriesDiscoveryDiskResult);
    setPlaylistInvalidationSlot(
        QStringLiteral("invalidateSeriesDiscoveryDiskResultForWidget"), &invalidateSeriesDiscoveryDiskResultForWidget);
}

QString _seriesDiscoveryDiskSignature(const QString &language, const QString &canonicalPath,
    const DiscoveryCategoryNames &categoryNames, const QString &historySignature)
{
    return discovery_road::diskSignature(language, canonicalPath, categoryNames, historySignature);
}

// For example, a series in one family already at 72 and another at 10 still enters through the
// second; a series only in the full family is left out.
QList<SeriesDiscoveryItem> _seriesDiscoveryGenreCandidates(
    const QList<SeriesDiscoveryItem> &records, const DiscoveryCategoryNames &categories)
{
    return Road::genreCandidates(records, categories);
}

QByteArray _seriesDiscoveryDiskCompute(const SeriesDiscoveryDiskArgs &args)
{
    return Road::diskCompute(args);
}

QCoro::Task<SeriesDiscoveryDiskResult> _runSeriesDiscoveryDiskCompute(SeriesDiscoveryDiskArgs args)
{
    return Road::runDiskCompute(std::move(args));
}

std::optional<QByteArray> _readSeriesDiscoveryCacheFile(const QString &path)
{
    return discovery_road::readCacheFile(path);
}

SeriesDiscoveryDiskResult _seriesDiscoveryResultFromRaw(const json::Value &raw)
{
    return Road::resultFromRaw(raw);
}

// Takes no signature, so the check that it is still current belongs to the disk computation; a
// direct call goes straight to writing.
bool _writeSeriesDiscoveryCache(const QString &path, const QByteArray &bytes)
{
    return writeDerivedCacheFile(path, bytes);
}

// With ids 7, 3, 9 and a catalog of 3, 5, 7 the result is 7, 3. Both lists are taken by value, so
// the caller may change its own while the task is suspended.
QCoro::Task<QList<Series>> _seriesForIdsCooperatively(QList<Series> catalog, QList<std::int64_t> ids)
{
    return Road::itemsForIdsCooperatively(std::move(catalog), std::move(ids));
}

// The forgotten state belongs to the process, not to a scope, so building a fresh Scope between
// tests does not clear it.
void _resetSeriesDiscoveryRevalidation()
{
    Road::resetRevalidation();
}

} // namespace orvanel
