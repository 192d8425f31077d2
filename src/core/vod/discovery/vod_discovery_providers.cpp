#include "core/vod/discovery/vod_discovery_providers.h"

#include "core/catalog/catalog_cold_window.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/vod/vod_catalog_providers.h"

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

Q_LOGGING_CATEGORY(lcVodDiscovery, "orvanel.catalog.discovery")

namespace {

constexpr qsizetype kYieldEvery = 750;

// The signature whose background recomputation was started last; UI thread only.
QString &lastVodDiscoveryRevalidateSignature()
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

// Keeps a movie when one of its families has counted fewer than 72 movies so far; a movie
// counts once per family and is kept once.
class GenreCandidateFilter {
public:
    bool take(const VodDiscoveryPayload &record, const DiscoveryCategoryNames &categories)
    {
        bool counted = false;
        QSet<QString> seen;
        for (const QString &family : _vodGenresForMovie(record, categories)) {
            if (seen.contains(family))
                continue;
            seen.insert(family);
            int &count = m_counts[family];
            if (count < kVodDiscoveryGenreFamilyCap) {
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

QList<Movie> moviesOf(const json::Value *array)
{
    QList<Movie> movies;
    if (!array || !array->IsArray())
        return movies;
    for (const json::Value &item : array->GetArray()) {
        if (item.IsObject())
            movies.append(Movie::fromJson(item));
    }
    return movies;
}

QByteArray payloadMessage(const QList<VodDiscoveryPayload> &records, const std::function<void(json::Writer &)> &extra)
{
    json::Writer writer;
    writer.startObject();
    writer.key("items").startArray();
    for (const VodDiscoveryPayload &record : records)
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

QCoro::Task<std::optional<VodDiscoveryDiskResult>> diskRoad(QPointer<Scope> scope, ViewRun run)
{
    const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider();
    if (!scope || !store)
        co_return std::nullopt;
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    const std::optional<QString> profileId = profile->state();
    if (!profileId || profileId->isEmpty())
        co_return std::nullopt;

    ColdWindowFlag *pending = coldWindowCanonicalPending(*scope, catalog_kind::movies);
    run.watch(pending, &ColdWindowFlag::changed);
    if (pending->value())
        throw StayLoading {};

    const QString canonicalPath = store->canonicalPath(*profileId, catalog_kind::movies);
    if (!CatalogDiskStore::fileExists(canonicalPath))
        co_return std::nullopt;

    TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
    run.watch(language, &TmdbContentLanguageNotifier::changed);
    VodDiscoveryHistorySnapshotNotifier *history = _vodDiscoveryHistorySnapshotProvider(*scope);
    run.watch(history, &VodDiscoveryHistorySnapshotNotifier::changed);
    auto naming = watchProviderValue(run, _vodDiscoveryCategoryNamesProvider(*scope));
    const DiscoveryCategoryNames categoryNames = co_await std::move(naming);
    if (!scope || run.isStale())
        co_return std::nullopt;

    const DiscoveryHistorySnapshot snapshot = history->state();
    VodDiscoveryDiskArgs args;
    args.canonicalPath = canonicalPath;
    args.scoringPath = store->scoringIndexPath(*profileId, catalog_kind::movies);
    args.cachePath = store->derivedPath(*profileId, QStringLiteral("vod_discovery"));
    args.language = language->state();
    args.signature = _vodDiscoveryDiskSignature(args.language, canonicalPath, categoryNames, snapshot.signature());
    args.categoryNames = categoryNames;
    args.history = snapshot.entries();
    args.nowYear = QDate::currentDate().year();
    noteCurrentSignature(args.cachePath, args.signature);

    try {
        const std::optional<QByteArray> cached = _readVodDiscoveryCacheFile(args.cachePath);
        std::optional<json::Document> document;
        if (cached)
            document = json::parse(*cached);
        if (!document || !document->IsObject()) {
            auto computing = _runVodDiscoveryDiskCompute(std::move(args));
            co_return co_await std::move(computing);
        }
        VodDiscoveryDiskResult result = _vodDiscoveryResultFromRaw(*document);
        const json::Value *stored = json::member(*document, "signature");
        const QString storedSignature = stored && stored->IsString() ? json::toQString(*stored) : QString();
        QString &last = lastVodDiscoveryRevalidateSignature();
        if (storedSignature != args.signature && last != args.signature) {
            last = args.signature;
            // Shown stale now; the fresh rails appear at the provider's next rebuild.
            runDetached(
                [](VodDiscoveryDiskArgs input) -> QCoro::Task<> {
                    try {
                        auto computing = _runVodDiscoveryDiskCompute(std::move(input));
                        co_await std::move(computing);
                    } catch (const std::exception &error) {
                        qCDebug(lcVodDiscovery) << "[CATALOG] vod discovery revalidation failed:" << error.what();
                    }
                }(std::move(args)),
                QStringLiteral("vod discovery revalidation"));
        }
        co_return result;
    } catch (const std::exception &error) {
        qCDebug(lcVodDiscovery) << "[CATALOG] vod discovery cache failed:" << error.what();
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Movie>> mustWatchRail(QPointer<Scope> scope, ViewRun run)
{
    auto waitingDisk = watchProviderValue(run, _vodDiscoveryDiskResultProvider(*scope));
    const std::optional<VodDiscoveryDiskResult> disk = co_await std::move(waitingDisk);
    if (disk) {
        run.setSource(QStringLiteral("disk"));
        co_return disk->mustWatch;
    }
    if (!scope)
        co_return QList<Movie> {};
    auto waitingPayload = watchProviderValue(run, _vodDiscoveryCatalogPayloadProvider(*scope));
    const QList<VodDiscoveryPayload> payload = co_await std::move(waitingPayload);
    if (!scope)
        co_return QList<Movie> {};
    auto waitingCatalog = watchProviderValue(run, vodMoviesCanonicalCatalogProvider(*scope));
    const QList<Movie> catalog = co_await std::move(waitingCatalog);
    if (!scope)
        co_return QList<Movie> {};
    TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
    run.watch(language, &TmdbContentLanguageNotifier::changed);
    const QString lang = language->state();
    const int year = QDate::currentDate().year();
    QByteArray message = payloadMessage(payload, [&](json::Writer &writer) {
        writer.key("lang").value(lang);
        writer.key("nowYear").value(year);
    });
    auto picking
        = gatedCatalogCompute([](QByteArray input) { return runParsed(input, &_pickVodMustWatchIdsInBackground); },
            std::move(message), QStringLiteral("vod_mustwatch_mem"));
    QList<std::int64_t> ids = co_await std::move(picking);
    run.setSource(QStringLiteral("memory"));
    auto resolving = _moviesForIdsCooperatively(catalog, std::move(ids));
    co_return co_await std::move(resolving);
}

QCoro::Task<QList<Movie>> newArrivalsRail(QPointer<Scope> scope, ViewRun run)
{
    auto waitingDisk = watchProviderValue(run, _vodDiscoveryDiskResultProvider(*scope));
    const std::optional<VodDiscoveryDiskResult> disk = co_await std::move(waitingDisk);
    if (disk) {
        run.setSource(QStringLiteral("disk"));
        co_return disk->newArrivals;
    }
    if (!scope)
        co_return QList<Movie> {};
    auto waitingPayload = watchProviderValue(run, _vodDiscoveryCatalogPayloadProvider(*scope));
    const QList<VodDiscoveryPayload> payload = co_await std::move(waitingPayload);
    if (!scope)
        co_return QList<Movie> {};
    auto waitingCatalog = watchProviderValue(run, vodMoviesCanonicalCatalogProvider(*scope));
    const QList<Movie> catalog = co_await std::move(waitingCatalog);
    if (!scope)
        co_return QList<Movie> {};
    TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
    run.watch(language, &TmdbContentLanguageNotifier::changed);
    const QString lang = language->state();
    QByteArray message = payloadMessage(payload, [&](json::Writer &writer) { writer.key("lang").value(lang); });
    auto picking
        = gatedCatalogCompute([](QByteArray input) { return runParsed(input, &_pickVodNewArrivalIdsInBackground); },
            std::move(message), QStringLiteral("vod_new_mem"));
    QList<std::int64_t> ids = co_await std::move(picking);
    run.setSource(QStringLiteral("memory"));
    auto resolving = _moviesForIdsCooperatively(catalog, std::move(ids));
    co_return co_await std::move(resolving);
}

QCoro::Task<QList<VodGenreDiscoveryRail>> genreRails(QPointer<Scope> scope, ViewRun run)
{
    auto waitingDisk = watchProviderValue(run, _vodDiscoveryDiskResultProvider(*scope));
    const std::optional<VodDiscoveryDiskResult> disk = co_await std::move(waitingDisk);
    if (disk) {
        run.setSource(QStringLiteral("disk"));
        co_return disk->popularGenres;
    }
    if (!scope)
        co_return QList<VodGenreDiscoveryRail> {};
    auto waitingPayload = watchProviderValue(run, _vodDiscoveryGenreCatalogPayloadProvider(*scope));
    const QList<VodDiscoveryPayload> payload = co_await std::move(waitingPayload);
    if (!scope)
        co_return QList<VodGenreDiscoveryRail> {};
    auto waitingCatalog = watchProviderValue(run, vodMoviesCanonicalCatalogProvider(*scope));
    const QList<Movie> catalog = co_await std::move(waitingCatalog);
    if (!scope)
        co_return QList<VodGenreDiscoveryRail> {};
    auto naming = watchProviderValue(run, _vodDiscoveryCategoryNamesProvider(*scope));
    const DiscoveryCategoryNames categories = co_await std::move(naming);
    if (!scope)
        co_return QList<VodGenreDiscoveryRail> {};
    VodDiscoveryHistorySnapshotNotifier *history = _vodDiscoveryHistorySnapshotProvider(*scope);
    run.watch(history, &VodDiscoveryHistorySnapshotNotifier::changed);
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
        [](QByteArray input) { return runParsed(input, &_pickVodPopularGenreRailIdsInBackground); }, std::move(message),
        QStringLiteral("vod_genre_mem"));
    const QList<VodGenreRailIds> picked = co_await std::move(picking);
    run.setSource(QStringLiteral("memory"));
    QList<std::int64_t> wanted;
    for (const VodGenreRailIds &rail : picked)
        wanted.append(rail.ids);
    // One walk over the catalog for every rail's movies.
    auto resolving = _moviesForIdsCooperatively(catalog, wanted);
    const QList<Movie> found = co_await std::move(resolving);
    QHash<std::int64_t, qsizetype> byId;
    for (qsizetype i = 0; i < found.size(); ++i)
        byId.insert(found.at(i).streamId, i);
    QList<VodGenreDiscoveryRail> rails;
    for (const VodGenreRailIds &rail : picked) {
        VodGenreDiscoveryRail out {rail.genre, {}};
        for (std::int64_t id : rail.ids) {
            if (const qsizetype index = byId.value(id, -1); index >= 0)
                out.movies.append(found.at(index));
        }
        rails.append(std::move(out));
    }
    co_return rails;
}

QCoro::Task<QList<VodDiscoveryPayload>> catalogPayload(QPointer<Scope> scope, ViewRun run)
{
    auto waiting = watchProviderValue(run, vodMoviesCanonicalCatalogProvider(*scope));
    const QList<Movie> catalog = co_await std::move(waiting);
    QList<VodDiscoveryPayload> records;
    const qsizetype count = std::min(catalog.size(), kVodDiscoveryPayloadLimit);
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        records.append(VodDiscoveryPayload::fromMovie(catalog.at(i)));
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return records;
}

QCoro::Task<QList<VodDiscoveryPayload>> genreCatalogPayload(QPointer<Scope> scope, ViewRun run)
{
    auto waiting = watchProviderValue(run, vodMoviesCanonicalCatalogProvider(*scope));
    const QList<Movie> catalog = co_await std::move(waiting);
    if (!scope)
        co_return QList<VodDiscoveryPayload> {};
    auto naming = watchProviderValue(run, _vodDiscoveryCategoryNamesProvider(*scope));
    const DiscoveryCategoryNames categories = co_await std::move(naming);
    QList<VodDiscoveryPayload> records;
    GenreCandidateFilter filter;
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        VodDiscoveryPayload record = VodDiscoveryPayload::fromMovie(catalog.at(i));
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
        auto waiting = watchProviderValue(run, vodCategoriesProvider(*scope));
        categories = co_await std::move(waiting);
    } catch (const OperationCancelled &) {
        throw;
    } catch (...) {
        // Without names the genre rails fall back on the movies' own genres.
    }
    DiscoveryCategoryNames names;
    for (const Category &category : categories)
        names.insert(category.categoryId, category.categoryName);
    co_return names;
}

} // namespace

VodDiscoveryHistorySnapshotNotifier::VodDiscoveryHistorySnapshotNotifier(Scope &scope, QObject *parent)
    : QObject(parent), m_scope(&scope)
{
    WatchHistoryNotifier *history = watchHistoryProvider(scope);
    connect(history, &WatchHistoryNotifier::changed, this, &VodDiscoveryHistorySnapshotNotifier::recompute);
    m_state = discoveryHistorySnapshotFromMaps(history->entries(), QStringLiteral("movie"));
}

void VodDiscoveryHistorySnapshotNotifier::recompute()
{
    DiscoveryHistorySnapshot next
        = discoveryHistorySnapshotFromMaps(watchHistoryProvider(*m_scope)->entries(), QStringLiteral("movie"));
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT changed();
}

VodDiscoveryMoviesProvider *vodDiscoveryMustWatchProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<Movie>>(
        scope, vod_discovery_keys::mustWatch, [owner](ViewRun run) { return mustWatchRail(owner, std::move(run)); });
}

VodDiscoveryMoviesProvider *vodDiscoveryNewArrivalsProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<Movie>>(scope, vod_discovery_keys::newArrivals,
        [owner](ViewRun run) { return newArrivalsRail(owner, std::move(run)); });
}

VodDiscoveryGenresProvider *vodDiscoveryPopularGenresProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<VodGenreDiscoveryRail>>(
        scope, vod_discovery_keys::popularGenres, [owner](ViewRun run) { return genreRails(owner, std::move(run)); });
}

VodDiscoveryDiskResultProvider *_vodDiscoveryDiskResultProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<std::optional<VodDiscoveryDiskResult>>(
        scope, vod_discovery_keys::diskResult, [owner](ViewRun run) { return diskRoad(owner, std::move(run)); });
}

VodDiscoveryHistorySnapshotNotifier *_vodDiscoveryHistorySnapshotProvider(Scope &scope)
{
    return scope.get<VodDiscoveryHistorySnapshotNotifier>(vod_discovery_keys::historySnapshot,
        [](Scope &owner) { return new VodDiscoveryHistorySnapshotNotifier(owner, &owner); });
}

VodDiscoveryCategoryNamesProvider *_vodDiscoveryCategoryNamesProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<DiscoveryCategoryNames>(scope, vod_discovery_keys::categoryNames,
        [owner](ViewRun run) { return categoryNames(owner, std::move(run)); });
}

VodDiscoveryPayloadProvider *_vodDiscoveryCatalogPayloadProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<VodDiscoveryPayload>>(scope, vod_discovery_keys::catalogPayload,
        [owner](ViewRun run) { return catalogPayload(owner, std::move(run)); });
}

VodDiscoveryPayloadProvider *_vodDiscoveryGenreCatalogPayloadProvider(Scope &scope)
{
    QPointer<Scope> owner(&scope);
    return scopedView<QList<VodDiscoveryPayload>>(scope, vod_discovery_keys::genreCatalogPayload,
        [owner](ViewRun run) { return genreCatalogPayload(owner, std::move(run)); });
}

void invalidateVodDiscoveryDiskResult(Scope &scope)
{
    // Only a result someone read is computed again; the rails follow it.
    if (auto *provider = qobject_cast<ProviderBase *>(scope.find(vod_discovery_keys::diskResult)))
        provider->refresh();
}

void invalidateVodDiscoveryDiskResultForWidget(Scope &scope)
{
    invalidateVodDiscoveryDiskResult(scope);
}

void installVodDiscoveryInvalidation()
{
    setPlaylistInvalidationSlot(QStringLiteral("invalidateVodDiscoveryDiskResult"), &invalidateVodDiscoveryDiskResult);
    setPlaylistInvalidationSlot(
        QStringLiteral("invalidateVodDiscoveryDiskResultForWidget"), &invalidateVodDiscoveryDiskResultForWidget);
}

QString _vodDiscoveryDiskSignature(const QString &language, const QString &canonicalPath,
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

QList<VodDiscoveryPayload> _vodDiscoveryGenreCandidates(
    const QList<VodDiscoveryPayload> &records, const DiscoveryCategoryNames &categories)
{
    QList<VodDiscoveryPayload> kept;
    GenreCandidateFilter filter;
    for (const VodDiscoveryPayload &record : records) {
        if (filter.take(record, categories))
            kept.append(record);
    }
    return kept;
}

QByteArray _vodDiscoveryDiskCompute(const VodDiscoveryDiskArgs &args)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const bool scoring = QFileInfo::exists(args.scoringPath);
    QList<VodDiscoveryPayload> first;
    first.reserve(kVodDiscoveryPayloadLimit);
    QList<VodDiscoveryPayload> genre;
    GenreCandidateFilter filter;
    readCatalogScoringJsonl(args.canonicalPath, scoring ? args.scoringPath : QString(), [&](const json::Value &line) {
        VodDiscoveryPayload record = VodDiscoveryPayload::fromMovie(Movie::discoveryFields(line));
        if (filter.take(record, args.categoryNames))
            genre.append(record);
        if (first.size() < kVodDiscoveryPayloadLimit)
            first.append(std::move(record));
        return true;
    });
    qCDebug(lcVodDiscovery).noquote() << QStringLiteral(
        "[CATALOG] vod discovery pass 1: %1ms kept=%2 genre=%3 source=%4")
                                             .arg(stopwatch.elapsed())
                                             .arg(first.size())
                                             .arg(genre.size())
                                             .arg(scoring ? QStringLiteral("scoring") : QStringLiteral("canonical"));

    const QList<std::int64_t> mustWatch = _pickVodMustWatchIds(first, args.language, args.nowYear);
    const QList<std::int64_t> newArrivals = _pickVodNewArrivalIds(first, args.language);
    const QList<VodGenreRailIds> rails
        = _pickVodPopularGenreRailIds(genre, args.categoryNames, args.history, args.language, args.nowYear);

    QSet<std::int64_t> wanted(mustWatch.cbegin(), mustWatch.cend());
    wanted.unite(QSet<std::int64_t>(newArrivals.cbegin(), newArrivals.cend()));
    for (const VodGenreRailIds &rail : rails)
        wanted.unite(QSet<std::int64_t>(rail.ids.cbegin(), rail.ids.cend()));
    const auto lines = readCatalogJsonlByIds(args.canonicalPath, QStringLiteral("stream_id"), wanted);

    json::Writer writer;
    auto writeMovies = [&](const QList<std::int64_t> &ids) {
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
    writeMovies(mustWatch);
    writer.key("newArrivals");
    writeMovies(newArrivals);
    writer.key("popularGenres").startArray();
    for (const VodGenreRailIds &rail : rails) {
        writer.startObject();
        writer.key("genre").value(rail.genre);
        writer.key("movies");
        writeMovies(rail.ids);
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
            _writeVodDiscoveryCache(args.cachePath, bytes);
    }
    return bytes;
}

QCoro::Task<VodDiscoveryDiskResult> _runVodDiscoveryDiskCompute(VodDiscoveryDiskArgs args)
{
    co_return co_await gatedCatalogCompute(
        [](VodDiscoveryDiskArgs input) {
            const QByteArray bytes = _vodDiscoveryDiskCompute(input);
            const std::optional<json::Document> document = json::parse(bytes);
            return document ? _vodDiscoveryResultFromRaw(*document) : VodDiscoveryDiskResult {};
        },
        std::move(args), QStringLiteral("vod_discovery"));
}

std::optional<QByteArray> _readVodDiscoveryCacheFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

VodDiscoveryDiskResult _vodDiscoveryResultFromRaw(const json::Value &raw)
{
    VodDiscoveryDiskResult result;
    result.mustWatch = moviesOf(json::member(raw, "mustWatch"));
    result.newArrivals = moviesOf(json::member(raw, "newArrivals"));
    const json::Value *genres = json::member(raw, "popularGenres");
    if (genres && genres->IsArray()) {
        for (const json::Value &item : genres->GetArray()) {
            if (!item.IsObject())
                continue;
            const json::Value *label = json::member(item, "genre");
            VodGenreDiscoveryRail rail {label && label->IsString() ? json::toQString(*label) : QString(),
                moviesOf(json::member(item, "movies"))};
            if (rail.genre.isEmpty() || rail.movies.isEmpty())
                continue;
            result.popularGenres.append(std::move(rail));
        }
    }
    return result;
}

bool _writeVodDiscoveryCache(const QString &path, const QByteArray &bytes)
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

QCoro::Task<QList<Movie>> _moviesForIdsCooperatively(QList<Movie> catalog, QList<std::int64_t> ids)
{
    QSet<std::int64_t> wanted(ids.cbegin(), ids.cend());
    QHash<std::int64_t, Movie> found;
    for (qsizetype i = 0; i < catalog.size() && found.size() < wanted.size(); ++i) {
        const Movie &movie = catalog.at(i);
        if (wanted.contains(movie.streamId) && !found.contains(movie.streamId))
            found.insert(movie.streamId, movie);
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    QList<Movie> movies;
    movies.reserve(ids.size());
    for (std::int64_t id : ids) {
        if (const auto it = found.constFind(id); it != found.cend())
            movies.append(it.value());
    }
    co_return movies;
}

void _resetVodDiscoveryRevalidation()
{
    lastVodDiscoveryRevalidateSignature().clear();
    CurrentSignatures &current = currentSignatures();
    QMutexLocker lock(&current.mutex);
    current.byPath.clear();
}

} // namespace orvanel
