#include "core/series/discovery/series_discovery_providers.h"

#include "core/catalog/catalog_cold_window.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/series/series_providers.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace orvanel {

Q_LOGGING_CATEGORY(lcSeriesDiscovery, "orvanel.catalog.discovery")

namespace {

constexpr qsizetype kYieldEvery = 750;

// The signature whose background recomputation was started last; UI thread only.
QString &lastSeriesDiscoveryRevalidateSignature()
{
    static QString signature;
    return signature;
}

// Cache path -> the signature its provider computed last. A computation finishing after its
// inputs changed does not replace the file with a stale result.
struct CurrentSignatures {
    QMutex mutex;
    QHash<QString, QString> byPath;
};

CurrentSignatures &currentSignatures()
{
    static CurrentSignatures signatures;
    return signatures;
}

void noteCurrentSignature(const QString &path, const QString &signature)
{
    CurrentSignatures &current = currentSignatures();
    QMutexLocker lock(&current.mutex);
    current.byPath.insert(path, signature);
}

// Keeps a series when one of its families has counted fewer than 72 series so far; a series
// counts once per family and is kept once.
class GenreCandidateFilter {
public:
    bool take(const SeriesDiscoveryItem &record, const DiscoveryCategoryNames &categories)
    {
        bool counted = false;
        QSet<QString> seen;
        for (const QString &family : _seriesGenresFor(record, categories)) {
            if (seen.contains(family))
                continue;
            seen.insert(family);
            int &count = m_counts[family];
            if (count < kSeriesDiscoveryGenreFamilyCap) {
                ++count;
                counted = true;
            }
        }
        if (!counted || m_ids.contains(record.id))
            return false;
        m_ids.insert(record.id);
        return true;
    }

private:
    QHash<QString, int> m_counts;
    QSet<std::int64_t> m_ids;
};

QList<Series> seriesListOf(const json::Value *array)
{
    QList<Series> list;
    if (!array || !array->IsArray())
        return list;
    for (const json::Value &item : array->GetArray()) {
        if (item.IsObject())
            list.append(Series::fromJson(item));
    }
    return list;
}

QByteArray payloadMessage(const QList<SeriesDiscoveryItem> &records, const std::function<void(json::Writer &)> &extra)
{
    json::Writer writer;
    writer.startObject();
    writer.key("items").startArray();
    for (const SeriesDiscoveryItem &record : records)
        record.writeJson(writer);
    writer.endArray();
    extra(writer);
    writer.endObject();
    return writer.data();
}

template<typename R> R runParsed(const QByteArray &message, R (*pick)(const json::Value &))
{
    const std::optional<json::Document> document = json::parse(message);
    if (!document)
        return R {};
    return pick(*document);
}

QCoro::Task<std::optional<SeriesDiscoveryDiskResult>> diskRoad(QPointer<Scope> scope, ViewRun run)
{
    const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider();
    if (!scope || !store)
        co_return std::nullopt;
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    const std::optional<QString> profileId = profile->state();
    if (!profileId || profileId->isEmpty())
        co_return std::nullopt;

    ColdWindowFlag *pending = coldWindowCanonicalPending(*scope, catalog_kind::series);
    run.watch(pending, &ColdWindowFlag::changed);
    if (pending->value())
        throw StayLoading {};

    const QString canonicalPath = store->canonicalPath(*profileId, catalog_kind::series);
    if (!CatalogDiskStore::fileExists(canonicalPath))
        co_return std::nullopt;

    TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
    run.watch(language, &TmdbContentLanguageNotifier::changed);
    SeriesDiscoveryHistorySnapshotNotifier *history = _seriesDiscoveryHistorySnapshotProvider(*scope);
    run.watch(history, &SeriesDiscoveryHistorySnapshotNotifier::changed);
    auto naming = watchProviderValue(run, _seriesDiscoveryCategoryNamesProvider(*scope));
    const DiscoveryCategoryNames categoryNames = co_await std::move(naming);
    if (!scope || run.isStale())
        co_return std::nullopt;

    const DiscoveryHistorySnapshot snapshot = history->state();
    SeriesDiscoveryDiskArgs args;
    args.canonicalPath = canonicalPath;
    args.scoringPath = store->scoringIndexPath(*profileId, catalog_kind::series);
    args.cachePath = store->derivedPath(*profileId, QStringLiteral("series_discovery"));
    args.language = language->state();
    args.signature = _seriesDiscoveryDiskSignature(args.language, canonicalPath, categoryNames, snapshot.signature());
    args.categoryNames = categoryNames;
    args.history = snapshot.entries();
    args.nowYear = QDate::currentDate().year();
    noteCurrentSignature(args.cachePath, args.signature);

    try {
        const std::optional<QByteArray> cached = _readSeriesDiscoveryCacheFile(args.cachePath);
        std::optional<json::Document> document;
        if (cached)
            document = json::parse(*cached);
        if (!document || !document->IsObject()) {
            auto computing = _runSeriesDiscoveryDiskCompute(std::move(args));
            co_return co_await std::move(computing);
        }
        SeriesDiscoveryDiskResult result = _seriesDiscoveryResultFromRaw(*document);
        const json::Value *stored = json::member(*document, "signature");
        const QString storedSignature = stored && stored->IsString() ? json::toQString(*stored) : QString();
        QString &last = lastSeriesDiscoveryRevalidateSignature();
        if (storedSignature != args.signature && last != args.signature) {
            last = args.signature;
            // Shown stale now; the fresh rails appear at the provider's next rebuild.
            runDetached(
                [](SeriesDiscoveryDiskArgs input) -> QCoro::Task<> {
                    try {
                        auto computing = _runSeriesDiscoveryDiskCompute(std::move(input));
                        co_await std::move(computing);
                    } catch (const std::exception &error) {
                        qCDebug(lcSeriesDiscovery) << "[CATALOG] series discovery revalidation failed:" << error.what();
                    }
                }(std::move(args)),
                QStringLiteral("series discovery revalidation"));
        }
        co_return result;
    } catch (const std::exception &error) {
        qCDebug(lcSeriesDiscovery) << "[CATALOG] series discovery cache failed:" << error.what();
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Series>> mustWatchRailOf(QPointer<Scope> scope, ViewRun run)
{
    auto waitingDisk = watchProviderValue(run, _seriesDiscoveryDiskResultProvider(*scope));
    const std::optional<SeriesDiscoveryDiskResult> disk = co_await std::move(waitingDisk);
    if (disk) {
        run.setSource(QStringLiteral("disk"));
        co_return disk->mustWatch;
    }
    if (!scope)
        co_return QList<Series> {};
    auto waitingPayload = watchProviderValue(run, _seriesDiscoveryCatalogPayloadProvider(*scope));
    const QList<SeriesDiscoveryItem> payload = co_await std::move(waitingPayload);
    if (!scope)
        co_return QList<Series> {};
    auto waitingCatalog = watchProviderValue(run, vodSeriesCanonicalCatalogProvider(*scope));
    const QList<Series> catalog = co_await std::move(waitingCatalog);
    if (!scope)
        co_return QList<Series> {};
    TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
    run.watch(language, &TmdbContentLanguageNotifier::changed);
    const QString lang = language->state();
    const int year = QDate::currentDate().year();
    QByteArray message = payloadMessage(payload, [&](json::Writer &writer) {
        writer.key("lang").value(lang);
        writer.key("nowYear").value(year);
    });
    auto picking
        = gatedCatalogCompute([](QByteArray input) { return runParsed(input, &_pickSeriesMustWatchIdsInBackground); },
            std::move(message), QStringLiteral("series_mustwatch_mem"));
    QList<std::int64_t> ids = co_await std::move(picking);
    run.setSource(QStringLiteral("memory"));
    auto resolving = _seriesForIdsCooperatively(catalog, std::move(ids));
    co_return co_await std::move(resolving);
}

QCoro::Task<QList<Series>> newArrivalsRail(QPointer<Scope> scope, ViewRun run)
{
    auto waitingDisk = watchProviderValue(run, _seriesDiscoveryDiskResultProvider(*scope));
    const std::optional<SeriesDiscoveryDiskResult> disk = co_await std::move(waitingDisk);
    if (disk) {
        run.setSource(QStringLiteral("disk"));
        co_return disk->newArrivals;
    }
    if (!scope)
        co_return QList<Series> {};
    auto waitingPayload = watchProviderValue(run, _seriesDiscoveryCatalogPayloadProvider(*scope));
    const QList<SeriesDiscoveryItem> payload = co_await std::move(waitingPayload);
    if (!scope)
        co_return QList<Series> {};
    auto waitingCatalog = watchProviderValue(run, vodSeriesCanonicalCatalogProvider(*scope));
    const QList<Series> catalog = co_await std::move(waitingCatalog);
    if (!scope)
        co_return QList<Series> {};
    TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
    run.watch(language, &TmdbContentLanguageNotifier::changed);
    const QString lang = language->state();
    QByteArray message = payloadMessage(payload, [&](json::Writer &writer) { writer.key("lang").value(lang); });
    auto picking
        = gatedCatalogCompute([](QByteArray input) { return runParsed(input, &_pickSeriesNewArrivalIdsInBackground); },
            std::move(message), QStringLiteral("series_new_mem"));
    QList<std::int64_t> ids = co_await std::move(picking);
    run.setSource(QStringLiteral("memory"));
    auto resolving = _seriesForIdsCooperatively(catalog, std::move(ids));
    co_return co_await std::move(resolving);
}

QCoro::Task<QList<SeriesGenreDiscoveryRail>> genreRails(QPointer<Scope> scope, ViewRun run)
{
    auto waitingDisk = watchProviderValue(run, _seriesDiscoveryDiskResultProvider(*scope));
    const std::optional<SeriesDiscoveryDiskResult> disk = co_await std::move(waitingDisk);
    if (disk) {
        run.setSource(QStringLiteral("disk"));
        co_return disk->popularGenres;
    }
    if (!scope)
        co_return QList<SeriesGenreDiscoveryRail> {};
    auto waitingPayload = watchProviderValue(run, _seriesDiscoveryGenreCatalogPayloadProvider(*scope));
    const QList<SeriesDiscoveryItem> payload = co_await std::move(waitingPayload);
    if (!scope)
        co_return QList<SeriesGenreDiscoveryRail> {};
    auto waitingCatalog = watchProviderValue(run, vodSeriesCanonicalCatalogProvider(*scope));
    const QList<Series> catalog = co_await std::move(waitingCatalog);
    if (!scope)
        co_return QList<SeriesGenreDiscoveryRail> {};
    auto naming = watchProviderValue(run, _seriesDiscoveryCategoryNamesProvider(*scope));
    const DiscoveryCategoryNames categories = co_await std::move(naming);
    if (!scope)
        co_return QList<SeriesGenreDiscoveryRail> {};
    SeriesDiscoveryHistorySnapshotNotifier *history = _seriesDiscoveryHistorySnapshotProvider(*scope);
    run.watch(history, &SeriesDiscoveryHistorySnapshotNotifier::changed);
    TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
    run.watch(language, &TmdbContentLanguageNotifier::changed);
    const QString lang = language->state();
    const int year = QDate::currentDate().year();
    const QList<DiscoveryHistoryEntry> entries = history->state().entries();
    QByteArray message = payloadMessage(payload, [&](json::Writer &writer) {
        writer.key("categories").raw(_discoveryCategoryNamesJson(categories).toUtf8());
        writer.key("history").startArray();
        for (const DiscoveryHistoryEntry &entry : entries)
            writeDiscoveryHistoryEntry(writer, entry);
        writer.endArray();
        writer.key("lang").value(lang);
        writer.key("nowYear").value(year);
    });
    auto picking = gatedCatalogCompute(
        [](QByteArray input) { return runParsed(input, &_pickSeriesPopularGenreRailIdsInBackground); },
        std::move(message), QStringLiteral("series_genre_mem"));
    const QList<VodGenreRailIds> picked = co_await std::move(picking);
    run.setSource(QStringLiteral("memory"));
    QList<std::int64_t> wanted;
    for (const VodGenreRailIds &rail : picked)
        wanted.append(rail.ids);
    // One walk over the catalog for every rail's series.
    auto resolving = _seriesForIdsCooperatively(catalog, wanted);
    const QList<Series> found = co_await std::move(resolving);
    QHash<std::int64_t, qsizetype> byId;
    for (qsizetype i = 0; i < found.size(); ++i)
        byId.insert(found.at(i).seriesId, i);
    QList<SeriesGenreDiscoveryRail> rails;
    for (const VodGenreRailIds &rail : picked) {
        SeriesGenreDiscoveryRail out {rail.genre, {}};
        for (std::int64_t id : rail.ids) {
            if (const qsizetype index = byId.value(id, -1); index >= 0)
                out.series.append(found.at(index));
        }
        rails.append(std::move(out));
    }
    co_return rails;
}

QCoro::Task<QList<SeriesDiscoveryItem>> catalogPayload(QPointer<Scope> scope, ViewRun run)
{
    auto waiting = watchProviderValue(run, vodSeriesCanonicalCatalogProvider(*scope));
    const QList<Series> catalog = co_await std::move(waiting);
    QList<SeriesDiscoveryItem> records;
    const qsizetype count = std::min(catalog.size(), kSeriesDiscoveryItemLimit);
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        records.append(SeriesDiscoveryItem::fromSeries(catalog.at(i)));
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return records;
}

QCoro::Task<QList<SeriesDiscoveryItem>> genreCatalogPayload(QPointer<Scope> scope, ViewRun run)
{
    auto waiting = watchProviderValue(run, vodSeriesCanonicalCatalogProvider(*scope));
    const QList<Series> catalog = co_await std::move(waiting);
    if (!scope)
        co_return QList<SeriesDiscoveryItem> {};
    auto naming = watchProviderValue(run, _seriesDiscoveryCategoryNamesProvider(*scope));
    const DiscoveryCategoryNames categories = co_await std::move(naming);
    QList<SeriesDiscoveryItem> records;
    GenreCandidateFilter filter;
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        SeriesDiscoveryItem record = SeriesDiscoveryItem::fromSeries(catalog.at(i));
        if (filter.take(record, categories))
            records.append(std::move(record));
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return records;
}

QCoro::Task<DiscoveryCategoryNames> categoryNames(QPointer<Scope> scope, ViewRun run)
{
    QList<Category> categories;
    try {
        auto waiting = watchProviderValue(run, seriesCategoriesProvider(*scope));
        categories = co_await std::move(waiting);
    } catch (const OperationCancelled &) {
        throw;
    } catch (...) {
        // Without names the genre rails fall back on the series' own genres.
    }
    DiscoveryCategoryNames names;
    for (const Category &category : categories)
        names.insert(category.categoryId, category.categoryName);
    co_return names;
}

} // namespace

SeriesDiscoveryHistorySnapshotNotifier::SeriesDiscoveryHistorySnapshotNotifier(Scope &scope, QObject *parent)
    : QObject(parent), m_scope(&scope)
{
    WatchHistoryNotifier *history = watchHistoryProvider(scope);
    connect(history, &WatchHistoryNotifier::changed, this, &SeriesDiscoveryHistorySnapshotNotifier::recompute);
    m_state = discoveryHistorySnapshotFromMaps(history->entries(), QStringLiteral("series"));
}

void SeriesDiscoveryHistorySnapshotNotifier::recompute()
{
    DiscoveryHistorySnapshot next
        = discoveryHistorySnapshotFromMaps(watchHistoryProvider(*m_scope)->entries(), QStringLiteral("series"));
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT changed();
}

SeriesDiscoverySeriesProvider *seriesDiscoveryMustWatchProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<Series>>(scope, series_discovery_keys::mustWatch,
        [owner](ViewRun run) { return mustWatchRailOf(owner, std::move(run)); });
}

SeriesDiscoverySeriesProvider *seriesDiscoveryNewArrivalsProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<Series>>(scope, series_discovery_keys::newArrivals,
        [owner](ViewRun run) { return newArrivalsRail(owner, std::move(run)); });
}

SeriesDiscoveryGenresProvider *seriesDiscoveryPopularGenresProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<SeriesGenreDiscoveryRail>>(scope, series_discovery_keys::popularGenres,
        [owner](ViewRun run) { return genreRails(owner, std::move(run)); });
}

SeriesDiscoveryDiskResultProvider *_seriesDiscoveryDiskResultProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<std::optional<SeriesDiscoveryDiskResult>>(
        scope, series_discovery_keys::diskResult, [owner](ViewRun run) { return diskRoad(owner, std::move(run)); });
}

SeriesDiscoveryHistorySnapshotNotifier *_seriesDiscoveryHistorySnapshotProvider(Scope &scope)
{
    return scope.get<SeriesDiscoveryHistorySnapshotNotifier>(series_discovery_keys::historySnapshot,
        [](Scope &owner) { return new SeriesDiscoveryHistorySnapshotNotifier(owner, &owner); });
}

SeriesDiscoveryCategoryNamesProvider *_seriesDiscoveryCategoryNamesProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<DiscoveryCategoryNames>(scope, series_discovery_keys::categoryNames,
        [owner](ViewRun run) { return categoryNames(owner, std::move(run)); });
}

SeriesDiscoveryPayloadProvider *_seriesDiscoveryCatalogPayloadProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<SeriesDiscoveryItem>>(scope, series_discovery_keys::catalogPayload,
        [owner](ViewRun run) { return catalogPayload(owner, std::move(run)); });
}

SeriesDiscoveryPayloadProvider *_seriesDiscoveryGenreCatalogPayloadProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<SeriesDiscoveryItem>>(scope, series_discovery_keys::genreCatalogPayload,
        [owner](ViewRun run) { return genreCatalogPayload(owner, std::move(run)); });
}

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
    setPlaylistInvalidationSlot(
        QStringLiteral("invalidateSeriesDiscoveryDiskResult"), &invalidateSeriesDiscoveryDiskResult);
    setPlaylistInvalidationSlot(
        QStringLiteral("invalidateSeriesDiscoveryDiskResultForWidget"), &invalidateSeriesDiscoveryDiskResultForWidget);
}

QString _seriesDiscoveryDiskSignature(const QString &language, const QString &canonicalPath,
    const DiscoveryCategoryNames &categoryNames, const QString &historySignature)
{
    qint64 size = 0;
    qint64 modified = 0;
    const QFileInfo info(canonicalPath);
    if (info.exists()) {
        size = info.size();
        modified = info.lastModified().toMSecsSinceEpoch();
    }
    return QStringList {QStringLiteral("v3"), language, QString::number(size), QString::number(modified),
        _discoveryCategoryNamesJson(categoryNames), historySignature}
        .join(u'|');
}

QList<SeriesDiscoveryItem> _seriesDiscoveryGenreCandidates(
    const QList<SeriesDiscoveryItem> &records, const DiscoveryCategoryNames &categories)
{
    QList<SeriesDiscoveryItem> kept;
    GenreCandidateFilter filter;
    for (const SeriesDiscoveryItem &record : records) {
        if (filter.take(record, categories))
            kept.append(record);
    }
    return kept;
}

QByteArray _seriesDiscoveryDiskCompute(const SeriesDiscoveryDiskArgs &args)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const bool scoring = QFileInfo::exists(args.scoringPath);
    QList<SeriesDiscoveryItem> first;
    first.reserve(kSeriesDiscoveryItemLimit);
    QList<SeriesDiscoveryItem> genre;
    GenreCandidateFilter filter;
    readCatalogScoringJsonl(args.canonicalPath, scoring ? args.scoringPath : QString(), [&](const json::Value &line) {
        SeriesDiscoveryItem record = SeriesDiscoveryItem::fromSeries(Series::discoveryFields(line));
        if (filter.take(record, args.categoryNames))
            genre.append(record);
        if (first.size() < kSeriesDiscoveryItemLimit)
            first.append(std::move(record));
        return true;
    });
    qCDebug(lcSeriesDiscovery).noquote() << QStringLiteral(
        "[CATALOG] series discovery pass 1: %1ms kept=%2 genre=%3 source=%4")
                                                .arg(stopwatch.elapsed())
                                                .arg(first.size())
                                                .arg(genre.size())
                                                .arg(scoring ? QStringLiteral("scoring") : QStringLiteral("canonical"));

    const QList<std::int64_t> mustWatch = _pickSeriesMustWatchIds(first, args.language, args.nowYear);
    const QList<std::int64_t> newArrivals = _pickSeriesNewArrivalIds(first, args.language);
    const QList<VodGenreRailIds> rails
        = _pickSeriesPopularGenreRailIds(genre, args.categoryNames, args.history, args.language, args.nowYear);

    QSet<std::int64_t> wanted(mustWatch.cbegin(), mustWatch.cend());
    wanted.unite(QSet<std::int64_t>(newArrivals.cbegin(), newArrivals.cend()));
    for (const VodGenreRailIds &rail : rails)
        wanted.unite(QSet<std::int64_t>(rail.ids.cbegin(), rail.ids.cend()));
    const auto lines = readCatalogJsonlByIds(args.canonicalPath, QStringLiteral("series_id"), wanted);

    json::Writer writer;
    auto writeSeries = [&](const QList<std::int64_t> &ids) {
        writer.startArray();
        for (std::int64_t id : ids) {
            if (const auto it = lines.constFind(id); it != lines.cend())
                writer.value(static_cast<const json::Value &>(**it));
        }
        writer.endArray();
    };
    writer.startObject();
    writer.key("signature").value(args.signature);
    writer.key("mustWatch");
    writeSeries(mustWatch);
    writer.key("newArrivals");
    writeSeries(newArrivals);
    writer.key("popularGenres").startArray();
    for (const VodGenreRailIds &rail : rails) {
        writer.startObject();
        writer.key("genre").value(rail.genre);
        writer.key("series");
        writeSeries(rail.ids);
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
    const QByteArray bytes = writer.data();

    {
        // A computation that no longer matches what its provider last asked for leaves the file
        // alone: a newer computation writes (or wrote) the current one.
        CurrentSignatures &current = currentSignatures();
        QMutexLocker lock(&current.mutex);
        const auto it = current.byPath.constFind(args.cachePath);
        if (it == current.byPath.cend() || it.value() == args.signature)
            _writeSeriesDiscoveryCache(args.cachePath, bytes);
    }
    return bytes;
}

QCoro::Task<SeriesDiscoveryDiskResult> _runSeriesDiscoveryDiskCompute(SeriesDiscoveryDiskArgs args)
{
    co_return co_await gatedCatalogCompute(
        [](SeriesDiscoveryDiskArgs input) {
            const QByteArray bytes = _seriesDiscoveryDiskCompute(input);
            const std::optional<json::Document> document = json::parse(bytes);
            return document ? _seriesDiscoveryResultFromRaw(*document) : SeriesDiscoveryDiskResult {};
        },
        std::move(args), QStringLiteral("series_discovery"));
}

std::optional<QByteArray> _readSeriesDiscoveryCacheFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

SeriesDiscoveryDiskResult _seriesDiscoveryResultFromRaw(const json::Value &raw)
{
    SeriesDiscoveryDiskResult result;
    result.mustWatch = seriesListOf(json::member(raw, "mustWatch"));
    result.newArrivals = seriesListOf(json::member(raw, "newArrivals"));
    const json::Value *genres = json::member(raw, "popularGenres");
    if (genres && genres->IsArray()) {
        for (const json::Value &item : genres->GetArray()) {
            if (!item.IsObject())
                continue;
            const json::Value *label = json::member(item, "genre");
            SeriesGenreDiscoveryRail rail {label && label->IsString() ? json::toQString(*label) : QString(),
                seriesListOf(json::member(item, "series"))};
            if (rail.genre.isEmpty() || rail.series.isEmpty())
                continue;
            result.popularGenres.append(std::move(rail));
        }
    }
    return result;
}

bool _writeSeriesDiscoveryCache(const QString &path, const QByteArray &bytes)
{
    // One temporary name per write, so overlapping computations never fill the same file; the
    // name ends in ".tmp" after the cache's own name, which pruning counts as the profile's.
    static QAtomicInteger<quint64> counter;
    const QString temporary = path + u'.' + QString::number(QCoreApplication::applicationPid()) + u'-'
        + QString::number(counter.fetchAndAddRelaxed(1)) + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(temporary);
        return false;
    }
    file.close();
    // rename(2) replaces the cache in one step: a reader sees the old file or the new one.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

QCoro::Task<QList<Series>> _seriesForIdsCooperatively(QList<Series> catalog, QList<std::int64_t> ids)
{
    QSet<std::int64_t> wanted(ids.cbegin(), ids.cend());
    QHash<std::int64_t, Series> found;
    for (qsizetype i = 0; i < catalog.size() && found.size() < wanted.size(); ++i) {
        const Series &series = catalog.at(i);
        if (wanted.contains(series.seriesId) && !found.contains(series.seriesId))
            found.insert(series.seriesId, series);
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    QList<Series> out;
    out.reserve(ids.size());
    for (std::int64_t id : ids) {
        if (const auto it = found.constFind(id); it != found.cend())
            out.append(it.value());
    }
    co_return out;
}

void _resetSeriesDiscoveryRevalidation()
{
    lastSeriesDiscoveryRevalidateSignature().clear();
    CurrentSignatures &current = currentSignatures();
    QMutexLocker lock(&current.mutex);
    current.byPath.clear();
}

} // namespace orvanel
