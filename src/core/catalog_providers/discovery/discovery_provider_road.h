/*
 * Ranks catalog items into must-watch, new-arrivals and genre rails along two paths. On the disk
 * path diskRoad gathers the watched inputs, compares their signature with the one stored in the
 * cache file, and returns the stored result or runs diskCompute behind the gate. When the disk
 * result is empty, rail and genreRails send the payload records as JSON to a background pick and
 * turn the returned ids back into items. The jobs and the UI side share a locked map of current
 * signatures, which diskRoad must fill before it starts a job, because diskCompute checks it
 * before writing.
 */
#pragma once

// The road the Movies and Series discovery providers share: the per-profile cache file computed
// in a catalog job (shown stale while a newer one is computed), the in-memory fallback of each
// rail, and the payloads those rank. A `Kind` struct gives the types, providers, names and
// ranking of one catalog. Included only by the two providers' .cpp files.

#include "core/catalog/discovery/discovery_genre.h"
#include "core/catalog/discovery/vod_discovery_ranking.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/models/category.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/derived_cache_file.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/errors.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/json.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvanel::discovery_road {

// Number of items a walk on the event loop handles between two yields, so a large catalog does not
// block the loop in one piece.
inline constexpr qsizetype kYieldEvery = 750;

// "v3|<language>|<size>|<mtime ms>|<category names, sorted keys>|<history signature>".
QString diskSignature(const QString &language, const QString &canonicalPath,
    const DiscoveryCategoryNames &categoryNames, const QString &historySignature);
std::optional<QByteArray> readCacheFile(const QString &path);

// Cache path -> the signature its provider computed last. A computation finishing after its
// inputs changed does not replace the file with a stale result.
struct CurrentSignatures {
    // Guards the map: diskRoad notes signatures on the UI side while diskCompute looks them up on
    // a catalog thread.
    QMutex mutex;
    QHash<QString, QString> byPath;
};

// Runs `pick` on a JSON message inside a background job. A message that does not parse gives a
// default-built R, which for the picks here means no ids, so the caller ends with an empty rail
// and no exception.
template<typename R> R runParsed(const QByteArray &message, R (*pick)(const json::Value &))
{
    const std::optional<json::Document> document = json::parse(message);
    if (!document)
        return R {};
    return pick(*document);
}

template<typename Kind> struct Road {
    using Item = typename Kind::Item;
    using Record = typename Kind::Record;
    using Rail = typename Kind::Rail;
    using DiskResult = typename Kind::DiskResult;
    using DiskArgs = typename Kind::DiskArgs;
    using HistoryNotifier = typename Kind::HistoryNotifier;

    static QString label(const char *suffix) { return QLatin1String(Kind::name) + QLatin1String(suffix); }

    // The signature whose background recomputation was started last; UI thread only.
    static QString &lastRevalidateSignature()
    {
        static QString signature;
        return signature;
    }

    // One map per Kind, since each instantiation of the template has its own static. The catalogs
    // therefore never contend for the same lock or see each other's paths.
    static CurrentSignatures &currentSignatures()
    {
        static CurrentSignatures signatures;
        return signatures;
    }

    // Replaces what was noted for this path before, and so withdraws the right to write from a job
    // still running with an older signature. An empty signature withdraws it from the jobs of this
    // path altogether, until the next note.
    static void noteCurrentSignature(const QString &path, const QString &signature)
    {
        CurrentSignatures &current = currentSignatures();
        QMutexLocker lock(&current.mutex);
        current.byPath.insert(path, signature);
    }

    // Forgets both the last started revalidation and the noted signatures. Afterwards a stale file
    // can start a recomputation again even for a signature already tried, and a job whose path has
    // no note is allowed to write its file.
    static void resetRevalidation()
    {
        lastRevalidateSignature().clear();
        CurrentSignatures &current = currentSignatures();
        QMutexLocker lock(&current.mutex);
        current.byPath.clear();
    }

    // Keeps an item when one of its families has counted fewer than the cap so far; an item
    // counts once per family and is kept once.
    class GenreCandidateFilter {
    public:
        bool take(const Record &record, const DiscoveryCategoryNames &categories)
        {
            bool counted = false;
            // Kind::genresFor may name the same family twice for one record; without this set a
            // single item would use up two places of that family's cap.
            QSet<QString> seen;
            for (const QString &family : Kind::genresFor(record, categories)) {
                if (seen.contains(family))
                    continue;
                seen.insert(family);
                // operator[] creates a missing family at zero, so the first item of a family is
                // always measured against a fresh count.
                int &count = m_counts[family];
                // A full family stops counting but does not reject the item. With a cap of 2 and
                // counts A=2, B=1, an item in A and B is kept for B's sake and leaves A=2, B=2;
                // the next item in A and B is dropped.
                if (count < Kind::kFamilyCap) {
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

    // Applies the same cap to records already in memory. The order of `records` decides which ones
    // get in, since the earlier ones fill the families first.
    static QList<Record> genreCandidates(const QList<Record> &records, const DiscoveryCategoryNames &categories)
    {
        QList<Record> kept;
        GenreCandidateFilter filter;
        for (const Record &record : records) {
            if (filter.take(record, categories))
                kept.append(record);
        }
        return kept;
    }

    // Takes a pointer so that the result of a member lookup can be passed straight in: null or a
    // value that is not an array gives an empty list. Elements that are not objects are skipped,
    // so fromJson receives objects only.
    static QList<Item> itemsOf(const json::Value *array)
    {
        QList<Item> items;
        if (!array || !array->IsArray())
            return items;
        for (const json::Value &item : array->GetArray()) {
            if (item.IsObject())
                items.append(Item::fromJson(item));
        }
        return items;
    }

    // Builds the message for a background pick. `extra` runs while the root object is still open,
    // after the "items" array, so it must write whole key and value pairs and leave nothing open:
    // {"items":[...],"lang":...,"nowYear":...}.
    static QByteArray payloadMessage(const QList<Record> &records, const std::function<void(json::Writer &)> &extra)
    {
        json::Writer writer;
        writer.startObject();
        writer.key("items").startArray();
        for (const Record &record : records)
            record.writeJson(writer);
        writer.endArray();
        extra(writer);
        writer.endObject();
        return writer.data();
    }

    // Reads back the object diskCompute writes, both from the cache file and straight from a
    // finished job. Missing or mistyped members give empty lists, so a damaged file costs rails
    // but raises no error here.
    static DiskResult resultFromRaw(const json::Value &raw)
    {
        DiskResult result;
        result.mustWatch = itemsOf(json::member(raw, "mustWatch"));
        result.newArrivals = itemsOf(json::member(raw, "newArrivals"));
        const json::Value *genres = json::member(raw, "popularGenres");
        if (genres && genres->IsArray()) {
            for (const json::Value &item : genres->GetArray()) {
                if (!item.IsObject())
                    continue;
                const json::Value *genre = json::member(item, "genre");
                Rail rail {genre && genre->IsString() ? json::toQString(*genre) : QString(),
                    itemsOf(json::member(item, Kind::railKey))};
                // A genre rail needs both a name and at least one item to be shown; one whose ids
                // were all missing from the catalog is written with an empty list and dropped
                // here.
                if (rail.genre.isEmpty() || Kind::railItems(rail).isEmpty())
                    continue;
                result.popularGenres.append(std::move(rail));
            }
        }
        return result;
    }

    // The cache object's JSON text, written to `cachePath` unless the signature stopped being
    // current meanwhile. Runs on a catalog thread.
    static QByteArray diskCompute(const DiskArgs &args)
    {
        QElapsedTimer stopwatch;
        stopwatch.start();
        // Without a scoring index the reader gets an empty CatalogFile in its place, and the log
        // line below then names the canonical catalog as the source.
        const bool scoring = QFileInfo::exists(args.scoringPath.path());
        QList<Record> first;
        first.reserve(Kind::kRecordLimit);
        QList<Record> genre;
        GenreCandidateFilter filter;
        readCatalogScoringJsonl(
            args.canonicalPath, scoring ? args.scoringPath : CatalogFile(), [&](const json::Value &line) {
                Record record = Kind::recordOf(Item::discoveryFields(line));
                // The filter has to see each record, even once `first` is full, because a family
                // may still have room far down the catalog. The genre list takes its copy before
                // `first` moves the record away; in the other order it would copy an emptied one.
                if (filter.take(record, args.categoryNames))
                    genre.append(record);
                if (first.size() < Kind::kRecordLimit)
                    first.append(std::move(record));
                return true;
            });
        qCDebug(Kind::log).noquote() << QStringLiteral("[CATALOG] %1 discovery pass 1: %2ms kept=%3 genre=%4 source=%5")
                                            .arg(QLatin1String(Kind::name))
                                            .arg(stopwatch.elapsed())
                                            .arg(first.size())
                                            .arg(genre.size())
                                            .arg(scoring ? QStringLiteral("scoring") : QStringLiteral("canonical"));

        const QList<std::int64_t> mustWatch = Kind::pickMustWatch(first, args.language, args.nowYear);
        const QList<std::int64_t> newArrivals = Kind::pickNewArrivals(first, args.language);
        const QList<VodGenreRailIds> rails
            = Kind::pickGenreRails(genre, args.categoryNames, args.history, args.language, args.nowYear);

        // The ranking works on light records and gives ids; the full objects come from this second
        // read of the canonical file. The set merges ids chosen by several rails: must-watch 4, 8
        // and new arrivals 8, 2 ask for three lines, not four.
        QSet<std::int64_t> wanted(mustWatch.cbegin(), mustWatch.cend());
        wanted.unite(QSet<std::int64_t>(newArrivals.cbegin(), newArrivals.cend()));
        for (const VodGenreRailIds &rail : rails)
            wanted.unite(QSet<std::int64_t>(rail.ids.cbegin(), rail.ids.cend()));
        const auto lines = readCatalogJsonlByIds(args.canonicalPath, QLatin1String(Kind::idKey), wanted);

        json::Writer writer;
        auto writeItems = [&](const QList<std::int64_t> &ids) {
            writer.startArray();
            for (std::int64_t id : ids) {
                // An id whose line was not found is left out, so a rail can come out shorter than
                // its ranking but keeps the ranking's order.
                if (const auto it = lines.constFind(id); it != lines.cend())
                    writer.value(static_cast<const json::Value &>(**it));
            }
            writer.endArray();
        };
        // The member names must match those resultFromRaw looks up, and "signature" is what
        // diskRoad reads to judge the file. Change both sides together.
        writer.startObject();
        writer.key("signature").value(args.signature);
        writer.key("mustWatch");
        writeItems(mustWatch);
        writer.key("newArrivals");
        writeItems(newArrivals);
        writer.key("popularGenres").startArray();
        for (const VodGenreRailIds &rail : rails) {
            writer.startObject();
            writer.key("genre").value(rail.genre);
            writer.key(Kind::railKey);
            writeItems(rail.ids);
            writer.endObject();
        }
        writer.endArray();
        writer.endObject();
        const QByteArray bytes = writer.data();

        {
            // A computation that no longer matches what its provider last asked for leaves the
            // file alone: a newer computation writes (or wrote) the current one.
            CurrentSignatures &current = currentSignatures();
            // The lock is held through the write, so no newer signature can be noted between the
            // check and the file being replaced. Say a job runs for s1 when the history changes
            // and s2 is noted: the s1 job finds s2 and writes nothing, while the s2 job writes.
            // The price is that a note on the UI side waits for a write in progress.
            QMutexLocker lock(&current.mutex);
            const auto it = current.byPath.constFind(args.cachePath);
            if (!args.cachePath.isEmpty() && (it == current.byPath.cend() || it.value() == args.signature))
                writeDerivedCacheFile(args.cachePath, bytes);
        }
        return bytes;
    }

    // The computation behind the gate (label "<name>_discovery"), decoded to a result.
    static QCoro::Task<DiskResult> runDiskCompute(DiskArgs args)
    {
        // The result is decoded from the job's own bytes and not from the file, so it is complete
        // even when the signature check kept the file from being written. Parsing also happens
        // inside the gated job, off the caller's path.
        const auto compute = [](DiskArgs input) {
            const QByteArray bytes = diskCompute(input);
            const std::optional<json::Document> document = json::parse(bytes);
            return document ? resultFromRaw(*document) : DiskResult {};
        };
        co_return co_await gatedCatalogCompute(compute, std::move(args), label("_discovery"));
    }

    // Items with a wanted id, in the order of `ids`; missing ids skipped. Yields every 750 items.
    static QCoro::Task<QList<Item>> itemsForIdsCooperatively(QList<Item> catalog, QList<std::int64_t> ids)
    {
        // The set removes repeats so that the walk can stop as soon as each distinct id is found.
        // For ids 7, 3, 7 it holds two entries, and the walk ends after the second hit, yet the
        // output below follows `ids` and gives 7, 3, 7. When the catalog repeats an id, its first
        // item wins.
        QSet<std::int64_t> wanted(ids.cbegin(), ids.cend());
        QHash<std::int64_t, Item> found;
        for (qsizetype i = 0; i < catalog.size() && found.size() < wanted.size(); ++i) {
            const Item &item = catalog.at(i);
            const std::int64_t id = Kind::idOf(item);
            if (wanted.contains(id) && !found.contains(id))
                found.insert(id, item);
            if ((i + 1) % kYieldEvery == 0)
                co_await yieldToEventLoop();
        }
        QList<Item> out;
        out.reserve(ids.size());
        for (std::int64_t id : ids) {
            if (const auto it = found.constFind(id); it != found.cend())
                out.append(it.value());
        }
        co_return out;
    }

    // Gives the stored or freshly computed rails, or an empty optional when there is no profile,
    // no readable catalog or a failure. Inputs are watched as they are reached, so a change in one
    // that was passed runs this again. The stages are: settle the generation, wait for the names,
    // take a snapshot of the inputs, note the signature, then judge the file.
    static QCoro::Task<std::optional<DiskResult>> diskRoad(QPointer<Scope> scope, ViewRun run)
    {
        if (!scope)
            co_return std::nullopt;
        ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
        run.watch(profile, &ActiveProfileIdNotifier::changed);
        const std::optional<QString> profileId = profile->state();
        if (!profileId || profileId->isEmpty())
            co_return std::nullopt;
        // The cache file is its catalog generation's: another generation's rails (a replaced
        // playlist's) are never shown, not even stale.
        CatalogGenerationNotifier *generation = catalogGenerationProvider(*scope);
        run.watch(generation, &CatalogGenerationNotifier::changed);
        const QString generationKey = generation->key();

        // While the canonical catalog of a first load is not ready the rails stay loading. The
        // flag is watched before it is read, so the road runs again when the stage moves on. The
        // throw lies outside the try block below and reaches the caller.
        ColdWindowFlag *pending = coldWindowCanonicalPending(*scope, Kind::catalogKind());
        run.watch(pending, &ColdWindowFlag::changed);
        if (pending->value())
            throw StayLoading {true};

        // Only the generation's own catalog is read: a replaced playlist's still on disk gives no
        // rails (loading, or the failure of the new one's first load).
        const std::optional<CatalogReadPass> pass
            = requireReadableCatalog(run, *scope, profileId, Kind::catalogKind(), true);
        if (!pass)
            co_return std::nullopt;
        if (!CatalogReadPass::existing(pass->canonicalPath(Kind::catalogKind())))
            co_return std::nullopt;

        TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
        run.watch(language, &TmdbContentLanguageNotifier::changed);
        HistoryNotifier *history = Kind::historyProvider(*scope);
        run.watch(history, &HistoryNotifier::changed);
        auto naming = watchProviderValue(run, Kind::categoryNamesProvider(*scope));
        const DiscoveryCategoryNames categoryNames = co_await std::move(naming);
        // The scope may have been destroyed, or a watched input may have changed, during the wait;
        // in both cases the rest would work for a run nobody uses.
        if (!scope || run.isStale())
            co_return std::nullopt;

        // From here to the note of the signature there is no further wait, so the history,
        // language and paths in `args` belong to one moment and the signature describes exactly
        // what the job will receive.
        const DiscoveryHistorySnapshot snapshot = history->state();
        DiskArgs args;
        // Named again after the wait: a pass whose generation has gone names nothing.
        args.canonicalPath = pass->canonicalPath(Kind::catalogKind());
        args.scoringPath = pass->scoringIndexPath(Kind::catalogKind());
        args.cachePath = pass->derivedPath(label("_discovery")).path();
        args.language = language->state();
        args.signature = generationSignature(generationKey,
            diskSignature(args.language, args.canonicalPath.path(), categoryNames, snapshot.signature()));
        args.categoryNames = categoryNames;
        args.history = snapshot.entries();
        args.nowYear = QDate::currentDate().year();
        // The new catalog half downloaded (a first load's pass): rails are computed from it for
        // now, but no file is written under it.
        const bool holds
            = pass->adopted() && catalogGenerationHolds(*localStorageProvider(*scope), *profileId, generationKey);
        // Noted before any job starts, because diskCompute checks it when it finishes. If the
        // generation does not hold, the empty note matches no job's signature: its rails are
        // returned but the file is left alone.
        noteCurrentSignature(args.cachePath, holds ? args.signature : QString());

        try {
            const std::optional<QByteArray> cached = readCacheFile(args.cachePath);
            std::optional<json::Document> document;
            if (cached)
                document = json::parse(*cached);
            const json::Value *stored
                = document && document->IsObject() ? json::member(*document, "signature") : nullptr;
            const QString storedSignature = stored && stored->IsString() ? json::toQString(*stored) : QString();
            // With no usable file of this generation there is nothing to show meanwhile, so the
            // caller waits for the computation. A file of the same generation whose other inputs
            // differ passes this test and is served below as stale. `args` is moved from here only
            // because this branch returns.
            if (!document || !document->IsObject() || !isGenerationSignature(storedSignature, generationKey)) {
                auto computing = runDiskCompute(std::move(args));
                co_return co_await std::move(computing);
            }
            DiskResult result = resultFromRaw(*document);
            QString &last = lastRevalidateSignature();
            // A recomputation starts when the file is stale, may be written, and was not already
            // started for this signature. The last test stops a second job when the provider is
            // rebuilt while the first still runs. After the job's refresh the stored signature
            // equals the current one, unless inputs changed again, so the cycle ends.
            if (holds && storedSignature != args.signature && last != args.signature) {
                last = args.signature;
                // Shown stale now; once the fresh file is written the rails are read again, or a
                // refresh that emptied the catalog would keep its old titles until a restart.
                runDetached(
                    [](DiskArgs input, QPointer<Scope> owner) -> QCoro::Task<> {
                        // The inputs arrive as parameters and not as captures: the lambda object
                        // is a temporary, whereas a coroutine keeps its parameters in its own
                        // frame across the wait.
                        try {
                            auto computing = runDiskCompute(std::move(input));
                            co_await std::move(computing);
                        } catch (const std::exception &error) {
                            qCDebug(Kind::log)
                                << "[CATALOG]" << Kind::name << "discovery revalidation failed:" << error.what();
                            co_return;
                        }
                        // The scope can be destroyed while the job runs, which leaves this pointer
                        // null.
                        if (owner)
                            Kind::diskResultProvider(*owner)->refresh();
                    }(std::move(args), scope),
                    QLatin1String(Kind::name) + QLatin1String(" discovery revalidation"));
            }
            co_return result;
        } catch (const std::exception &error) {
            qCDebug(Kind::log) << "[CATALOG]" << Kind::name << "discovery cache failed:" << error.what();
        }
        // An empty optional sends the rails to their in-memory ranking, so a failed cache read or
        // computation does not fail them.
        co_return std::nullopt;
    }

    // A must-watch or new-arrivals rail: the cache result's list, or else ranked in memory by
    // `pick` over the first records of the catalog (`withYear` adds the current year).
    static QCoro::Task<QList<Item>> rail(QPointer<Scope> scope, ViewRun run, QList<Item> DiskResult::*fromDisk,
        QList<std::int64_t> (*pick)(const json::Value &), bool withYear, QString gateLabel)
    {
        // The disk result is awaited first, and the payload and catalog are requested only when it
        // is empty, so the usual case does not load the whole catalog into memory. `fromDisk`
        // selects which list of the result this rail returns.
        auto waitingDisk = watchProviderValue(run, Kind::diskResultProvider(*scope));
        const std::optional<DiskResult> disk = co_await std::move(waitingDisk);
        if (disk) {
            run.setSource(QStringLiteral("disk"));
            co_return (*disk).*fromDisk;
        }
        if (!scope)
            co_return QList<Item> {};
        auto waitingPayload = watchProviderValue(run, Kind::catalogPayloadProvider(*scope));
        const QList<Record> payload = co_await std::move(waitingPayload);
        if (!scope)
            co_return QList<Item> {};
        auto waitingCatalog = watchProviderValue(run, Kind::catalogProvider(*scope));
        const QList<Item> catalog = co_await std::move(waitingCatalog);
        if (!scope)
            co_return QList<Item> {};
        TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
        run.watch(language, &TmdbContentLanguageNotifier::changed);
        const QString lang = language->state();
        const int year = QDate::currentDate().year();
        // Language and year are fixed here, before the job starts, and travel inside the message;
        // the job itself needs nothing but the bytes and the function pointer.
        QByteArray message = payloadMessage(payload, [&](json::Writer &writer) {
            writer.key("lang").value(lang);
            if (withYear)
                writer.key("nowYear").value(year);
        });
        auto picking = gatedCatalogCompute(
            [pick](QByteArray input) { return runParsed(input, pick); }, std::move(message), std::move(gateLabel));
        QList<std::int64_t> ids = co_await std::move(picking);
        run.setSource(QStringLiteral("memory"));
        // The pick returns bare ids in ranked order; this step exchanges them for full items and
        // keeps that order.
        auto resolving = itemsForIdsCooperatively(catalog, std::move(ids));
        co_return co_await std::move(resolving);
    }

    static QCoro::Task<QList<Item>> mustWatchRail(QPointer<Scope> scope, ViewRun run)
    {
        // Passes on the task of rail() without being a coroutine itself. The disk list and the
        // background pick named here must be for the same rail, as one stands in for the other.
        return rail(std::move(scope), std::move(run), &DiskResult::mustWatch, Kind::pickMustWatchInBackground, true,
            label("_mustwatch_mem"));
    }

    static QCoro::Task<QList<Item>> newArrivalsRail(QPointer<Scope> scope, ViewRun run)
    {
        return rail(std::move(scope), std::move(run), &DiskResult::newArrivals, Kind::pickNewArrivalsInBackground,
            false, label("_new_mem"));
    }

    // Takes the genre rails from the disk result, or else ranks them in memory. It differs from
    // rail() in that the pick also needs category names and watch history, and in that it returns
    // several lists, whose items are looked up together and then dealt out again.
    static QCoro::Task<QList<Rail>> genreRails(QPointer<Scope> scope, ViewRun run)
    {
        auto waitingDisk = watchProviderValue(run, Kind::diskResultProvider(*scope));
        const std::optional<DiskResult> disk = co_await std::move(waitingDisk);
        if (disk) {
            run.setSource(QStringLiteral("disk"));
            co_return disk->popularGenres;
        }
        if (!scope)
            co_return QList<Rail> {};
        auto waitingPayload = watchProviderValue(run, Kind::genreCatalogPayloadProvider(*scope));
        const QList<Record> payload = co_await std::move(waitingPayload);
        if (!scope)
            co_return QList<Rail> {};
        auto waitingCatalog = watchProviderValue(run, Kind::catalogProvider(*scope));
        const QList<Item> catalog = co_await std::move(waitingCatalog);
        if (!scope)
            co_return QList<Rail> {};
        auto naming = watchProviderValue(run, Kind::categoryNamesProvider(*scope));
        const DiscoveryCategoryNames categories = co_await std::move(naming);
        if (!scope)
            co_return QList<Rail> {};
        HistoryNotifier *history = Kind::historyProvider(*scope);
        run.watch(history, &HistoryNotifier::changed);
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
        auto picking
            = gatedCatalogCompute([](QByteArray input) { return runParsed(input, Kind::pickGenreRailsInBackground); },
                std::move(message), label("_genre_mem"));
        const QList<VodGenreRailIds> picked = co_await std::move(picking);
        run.setSource(QStringLiteral("memory"));
        QList<std::int64_t> wanted;
        for (const VodGenreRailIds &rail : picked)
            wanted.append(rail.ids);
        // One walk over the catalog for every rail's items.
        auto resolving = itemsForIdsCooperatively(catalog, wanted);
        const QList<Item> found = co_await std::move(resolving);
        // A title may sit in several rails. For rails 5, 9 and 9, 3 the walk returns 5, 9, 9, 3,
        // and the map ends as 5 to 0, 9 to 2, 3 to 3; the later position replaces the earlier one,
        // but both hold the same item.
        QHash<std::int64_t, qsizetype> byId;
        for (qsizetype i = 0; i < found.size(); ++i)
            byId.insert(Kind::idOf(found.at(i)), i);
        QList<Rail> rails;
        for (const VodGenreRailIds &rail : picked) {
            Rail out {rail.genre, {}};
            for (std::int64_t id : rail.ids) {
                // -1 marks an id the catalog did not have, which is skipped.
                if (const qsizetype index = byId.value(id, -1); index >= 0)
                    Kind::railItems(out).append(found.at(index));
            }
            rails.append(std::move(out));
        }
        co_return rails;
    }

    // Turns the leading items of the catalog, up to Kind::kRecordLimit, into light records for the
    // in-memory picks. This is the same limit diskCompute applies to its first list, so both paths
    // rank from a list of the same length.
    static QCoro::Task<QList<Record>> catalogPayload(QPointer<Scope> scope, ViewRun run)
    {
        auto waiting = watchProviderValue(run, Kind::catalogProvider(*scope));
        const QList<Item> catalog = co_await std::move(waiting);
        QList<Record> records;
        const qsizetype count = std::min(catalog.size(), Kind::kRecordLimit);
        records.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            records.append(Kind::recordOf(catalog.at(i)));
            if ((i + 1) % kYieldEvery == 0)
                co_await yieldToEventLoop();
        }
        co_return records;
    }

    // Walks the whole catalog, not just its leading part, since a rare genre may appear late. The
    // filter's caps bound the result, and one filter must serve the entire walk for its counts to
    // hold.
    static QCoro::Task<QList<Record>> genreCatalogPayload(QPointer<Scope> scope, ViewRun run)
    {
        auto waiting = watchProviderValue(run, Kind::catalogProvider(*scope));
        const QList<Item> catalog = co_await std::move(waiting);
        if (!scope)
            co_return QList<Record> {};
        auto naming = watchProviderValue(run, Kind::categoryNamesProvider(*scope));
        const DiscoveryCategoryNames categories = co_await std::move(naming);
        QList<Record> records;
        GenreCandidateFilter filter;
        for (qsizetype i = 0; i < catalog.size(); ++i) {
            Record record = Kind::recordOf(catalog.at(i));
            if (filter.take(record, categories))
                records.append(std::move(record));
            if ((i + 1) % kYieldEvery == 0)
                co_await yieldToEventLoop();
        }
        co_return records;
    }

    static QCoro::Task<DiscoveryCategoryNames> categoryNames(QPointer<Scope> scope, ViewRun run)
    {
        QList<Category> categories;
        try {
            auto waiting = watchProviderValue(run, Kind::categoriesProvider(*scope));
            categories = co_await std::move(waiting);
        } catch (const OperationCancelled &) {
            // Rethrown ahead of the catch-all, which would otherwise turn a cancelled run into a
            // finished one with no names.
            throw;
        } catch (...) {
            // Without names the genre rails fall back on the items' own genres.
        }
        DiscoveryCategoryNames names;
        for (const Category &category : categories)
            names.insert(category.categoryId, category.categoryName);
        co_return names;
    }

    // The scope's view providers, built on first use under the kind's keys.
    template<typename T>
    static CatalogViewProvider<T> *view(
        Scope &scope, const QString &key, QCoro::Task<T> (*build)(QPointer<Scope>, ViewRun))
    {
        // The build callback can run long after this call, so it holds a guarded pointer that
        // becomes null when the scope is destroyed, and not a reference.
        QPointer<Scope> owner(&scope);
        return scopedView<T>(scope, key, [owner, build](ViewRun run) { return build(owner, std::move(run)); });
    }
};

} // namespace orvanel::discovery_road
