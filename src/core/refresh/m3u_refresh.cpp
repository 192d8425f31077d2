/*
 * Downloads an M3U playlist, parses it into serialised rows and stores the catalog of one profile.
 * refreshM3uPlaylistCache drives the steps: the body arrives in pieces, the gated parse joins
 * them, writeCatalogFiles writes raw files and shards, and the disk pipeline builds the canonical
 * files from those. A signature made with the raw files' hashes lets an unchanged playlist skip
 * the builds, and it is stored last. Without a disk store or preferences the rows go to the box
 * cache instead. The storage may vanish during a wait, so it is looked up again before each use.
 */
#include "core/refresh/m3u_refresh.h"

#include "core/catalog/adult_title_filter.h"
#include "core/catalog/m3u_parser.h"
#include "core/refresh/playlist_signature.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_cache/startup_pruning.h"
#include "core/storage/catalog_disk/catalog_disk_pipeline.h"
#include "core/storage/local_storage.h"
#include "core/storage/storage_presence.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/http_client.h"
#include "core/utils/json.h"
#include "core/utils/memory_release.h"

#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <functional>
#include <memory>

#include <qcoro/qcorofuture.h>

namespace orvanel {

namespace {

// Rows appended, or shard files written, between two turns of the event loop.
constexpr int kRowsPerSlice = 500;
constexpr qint64 kM3uReadBufferSize = 1 << 20;

const QString kSeriesInfoShardKind = QStringLiteral("series_info");

// The seasons become keys of one "episodes" object, with the number as text: a series whose season
// 1 has two episodes gives "info" plus "episodes" with the key "1" holding an array of two.
QByteArray _seriesInfoToXtreamJson(const SeriesInfo &info)
{
    json::Writer writer;
    writer.startObject().key("info");
    info.series.writeJson(writer);
    writer.key("episodes").startObject();
    for (const Season &season : info.seasons) {
        writer.key(QString::number(season.seasonNumber)).startArray();
        for (const Episode &episode : season.episodes)
            episode.writeJson(writer);
        writer.endArray();
    }
    writer.endObject().endObject();
    return writer.data();
}

template<typename R> void appendRows(QList<M3uDiskRow> &out, QList<R> &records)
{
    out.reserve(records.size());
    for (const R &record : std::as_const(records))
        out.append({record.toJson(), record.categoryId.value_or(QString()), isLikelyAdultVodTitle(record.name)});
    // Emptied here, so that the typed records and their JSON do not both stay in memory for the
    // rest of the parse.
    records = QList<R>();
}

// A row whose JSON does not parse is left out, so the result can be shorter than the input. The
// row's key and adult flag are not consulted.
template<typename R> QList<R> decodeRows(const QList<M3uDiskRow> &rows)
{
    QList<R> records;
    records.reserve(rows.size());
    for (const M3uDiskRow &row : rows) {
        if (const std::optional<json::Document> document = json::parse(row.json))
            records.append(R::fromJson(*document));
    }
    return records;
}

// Both parameters are references used across suspensions, so the caller has to keep them alive
// until the task ends. With 1200 rows it yields twice, after rows 500 and 1000.
QCoro::Task<> addRows(CatalogDiskWriter &writer, const QList<M3uDiskRow> &rows)
{
    qsizetype added = 0;
    for (const M3uDiskRow &row : rows) {
        writer.addJson(row.json);
        if (++added % kRowsPerSlice == 0)
            co_await yieldToEventLoop();
    }
}

// Runs a file job on a catalog thread and passes its failure on: a refresh writes thousands of
// shard files, and each write and rename held the UI thread.
QCoro::Task<> onCatalogThread(std::function<void()> job)
{
    // Owned by the worker's lambda and this coroutine together, so the worker can still store its
    // exception if the coroutine is gone by then. Whatever the job captures by reference needs the
    // same care from the caller.
    auto failure = std::make_shared<std::exception_ptr>();
    QFuture<void> done = QtConcurrent::run(&catalogThreadPool(), [job = std::move(job), failure] {
        try {
            job();
        } catch (...) {
            *failure = std::current_exception();
        }
    });
    co_await done;
    if (*failure)
        std::rethrow_exception(*failure);
}

// One shard per category id (rows with no id go into none), in the order the ids first
// appear; then every other shard of the kind is pruned. Adult titles go into none: the shard
// readers trust what they find.
void _writeCategoryShards(
    const CatalogDiskStore &store, const QString &profileId, const QString &kind, const QList<M3uDiskRow> &rows)
{
    // A hash keeps no order, so the order of first appearance is held separately. Rows with the
    // keys a, b (adult) and a give the order a, b, with two rows in the shard of a and none in
    // that of b.
    QStringList order;
    QHash<QString, QList<QByteArray>> groups;
    for (const M3uDiskRow &row : rows) {
        if (row.key.isEmpty())
            continue;
        auto it = groups.find(row.key);
        if (row.adultTitle) {
            // The category still gets its (possibly empty) shard, so its old one is replaced.
            if (it == groups.end()) {
                order.append(row.key);
                groups.insert(row.key, {});
            }
            continue;
        }
        if (it == groups.end()) {
            order.append(row.key);
            it = groups.insert(row.key, {});
        }
        it->append(row.json);
    }
    QSet<QString> written;
    for (const QString &id : std::as_const(order)) {
        store.writeCategoryShardNow(profileId, kind, id, groups.take(id));
        written.insert(id);
    }
    store.pruneCategoryShardsNow(profileId, kind, written);
}

// One shard per series, named by the series id and holding a single object, written through the
// category shard writer as a list of one. Rows with the same id write the same shard, so the last
// one stays.
void _writeSeriesInfoShards(const CatalogDiskStore &store, const QString &profileId, const QList<M3uDiskRow> &rows)
{
    QSet<QString> written;
    for (const M3uDiskRow &row : rows) {
        if (row.key.isEmpty())
            continue;
        store.writeCategoryShardNow(profileId, kSeriesInfoShardKind, row.key, QList<QByteArray>(1, row.json));
        written.insert(row.key);
    }
    store.pruneCategoryShardsNow(profileId, kSeriesInfoShardKind, written);
}

// Read from a writer after its commit; both numbers go into the playlist signature.
struct RawFileSummary {
    std::int64_t lineCount = 0;
    std::int64_t contentHash = 0;
};
using RawSummaries = std::array<RawFileSummary, 3>; // live, movies, series

// Raw files, category shards and series-info shards as one block: on any failure the
// writers' temporary files go (committed files stay) and the error is passed on.
QCoro::Task<RawSummaries> writeCatalogFiles(
    const CatalogDiskStore &store, QString profileId, const M3uDiskCatalog &catalog)
{
    // Kinds, rows, writers and the returned summaries share one index: 0 is live, 1 movies, 2
    // series. A change of order has to be made in all of them and in the caller's use of the
    // summaries.
    const std::array<const QString *, 3> kinds {&catalog_kind::live, &catalog_kind::movies, &catalog_kind::series};
    const std::array<const QList<M3uDiskRow> *, 3> rows {&catalog.live, &catalog.movies, &catalog.series};
    std::array<std::unique_ptr<CatalogDiskWriter>, 3> writers;
    std::exception_ptr failure;
    try {
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            auto opening = store.openWriter(profileId, *kinds[i]);
            writers[i] = co_await std::move(opening);
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            auto adding = addRows(*writers[i], *rows[i]);
            co_await std::move(adding);
        }
        // Commits start only once all three writers have their rows, so a failure while adding
        // rows replaces none of the raw files.
        for (auto &writer : writers) {
            auto committing = commitCatalogWriter(*writer);
            co_await std::move(committing);
        }
        // Capturing by reference works because the job is awaited below: the profile id lives in
        // this coroutine's frame, and the store and catalog belong to the awaiting caller.
        std::function<void()> writeShards = [&store, &profileId, &catalog] {
            _writeCategoryShards(store, profileId, catalog_kind::movies, catalog.movies);
            _writeCategoryShards(store, profileId, catalog_kind::series, catalog.series);
            _writeSeriesInfoShards(store, profileId, catalog.seriesInfo);
        };
        auto shards = onCatalogThread(std::move(writeShards));
        co_await std::move(shards);
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // clean-up awaits after the block.
        failure = std::current_exception();
    }
    if (failure) {
        for (auto &writer : writers) {
            // A writer is null when the failure came before it was opened.
            if (writer)
                co_await writer->abort();
        }
        std::rethrow_exception(failure);
    }
    RawSummaries summaries;
    for (std::size_t i = 0; i < writers.size(); ++i)
        summaries[i] = {writers[i]->lineCount(), writers[i]->contentHash()};
    co_return summaries;
}

// Without a disk store (or preferences) the lists go to the box cache as records.
QCoro::Task<> saveToBoxCache(LocalStorage &storage, QString profileId, M3uDiskCatalog catalog)
{
    // A save that found the storage gone returns quietly; the next one must not start.
    const QPointer<LocalStorage> stored(&storage);
    CatalogCache cache(storage);
    // The rows were serialised by the parse, so they are decoded back into records here. The
    // series-info rows are not used on this path.
    co_await cache.saveCachedLiveStreams(decodeRows<StreamItem>(catalog.live), profileId);
    throwIfStorageGone(stored);
    co_await cache.saveCachedVodMovies(decodeRows<Movie>(catalog.movies), profileId);
    throwIfStorageGone(stored);
    co_await cache.saveCachedSeries(decodeRows<Series>(catalog.series), profileId);
    throwIfStorageGone(stored);
    co_await saveCachedCategoryLists(storage, profileId, std::move(catalog.liveCategories),
        std::move(catalog.vodCategories), std::move(catalog.seriesCategories));
}

} // namespace

M3uDiskCatalog _parseM3uPiecesForDisk(QList<QByteArray> pieces)
{
    // The usual join is skipped for a single piece. An empty list falls through and parses as an
    // empty playlist.
    if (pieces.size() == 1)
        return parseM3uForDisk(pieces.takeFirst());
    QByteArray playlist;
    qsizetype size = 0;
    for (const QByteArray &piece : std::as_const(pieces))
        size += piece.size();
    // Reserving the sum first, 10 bytes for pieces of 3, 5 and 2, avoids regrowing the array. Each
    // piece is then dropped once copied instead of staying until the parse ends.
    playlist.reserve(size);
    for (QByteArray &piece : pieces) {
        playlist.append(piece);
        piece = QByteArray();
    }
    pieces = QList<QByteArray>();
    return parseM3uForDisk(std::move(playlist));
}

M3uDiskCatalog parseM3uForDisk(QByteArray playlist)
{
    M3uCatalog parsed = parseM3uPlaylistUtf8(playlist);
    // The text is released before the rows are built, so text, records and rows do not pile up
    // together.
    playlist = QByteArray();
    M3uDiskCatalog out;
    appendRows(out.live, parsed.live);
    appendRows(out.movies, parsed.movies);
    out.series.reserve(parsed.series.size());
    out.seriesInfo.reserve(parsed.series.size());
    // Each series gives two rows with different keys: series 42 in category 7 yields a `series`
    // row with the key 7 and a `seriesInfo` row with the key 42.
    for (const SeriesInfo &info : std::as_const(parsed.series)) {
        out.series.append({info.series.toJson(), info.series.categoryId.value_or(QString()),
            isLikelyAdultVodTitle(info.series.name)});
        out.seriesInfo.append({_seriesInfoToXtreamJson(info), QString::number(info.series.seriesId)});
    }
    parsed.series = QList<SeriesInfo>();
    out.liveCategories = std::move(parsed.liveCategories);
    out.vodCategories = std::move(parsed.vodCategories);
    out.seriesCategories = std::move(parsed.seriesCategories);
    return out;
}

QCoro::Task<QList<QByteArray>> _downloadM3u(QString url, Clock &clock)
{
    // A plain client of its own, gone with this call whatever the outcome.
    HttpClient client(nullptr, nullptr, clock);
    CancelToken cancel;
    // Tells the time limit from other failures, since the cancelled request also ends in an
    // exception. It is shared because the timer's callback and this coroutine both hold it.
    auto timedOut = std::make_shared<bool>(false);
    const Clock::TimerId limit = clock.schedule(kM3uDownloadLimit, [cancel, timedOut]() mutable {
        *timedOut = true;
        cancel.cancel();
    });
    // The pieces are kept as they arrive and joined on the parse's thread: appending them to one
    // array copied the whole body at each growth, a 64 MB copy in one turn of the UI thread.
    auto pieces = std::make_shared<QList<QByteArray>>();
    HttpRequestOptions options;
    options.url = QUrl(url.trimmed());
    // An error status comes back as a response, so the range check at the end can turn it into a
    // failure that names only the code, such as "HTTP 404".
    options.throwOnErrorStatus = false;
    options.cancel = cancel;
    options.readBufferSize = kM3uReadBufferSize;
    // The view does not own its bytes, so each chunk is copied.
    options.onChunk = [pieces](QByteArrayView chunk) { pieces->append(chunk.toByteArray()); };
    std::exception_ptr failure;
    HttpResponse response;
    try {
        auto request = client.send(std::move(options));
        response = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs on success and failure alike, which is why the exception is held back until after it;
    // otherwise the timer would stay scheduled after the download ended.
    clock.cancel(limit);
    // No text here ever holds the link: its query usually carries a user name and password.
    if (failure && *timedOut)
        throw HttpError(HttpErrorKind::ReceiveTimeout, QStringLiteral("M3U download timed out after 45 s"));
    if (failure)
        std::rethrow_exception(failure);
    if (response.status < 200 || response.status > 299)
        throw M3uRefreshFailure(QStringLiteral("HTTP ") + QString::number(response.status));
    co_return std::move(*pieces);
}

// Answers true when the catalog was stored and false when the signature matched and the derived
// files exist, although the raw files and shards have been rewritten by then. The inputs are taken
// by value to live in the coroutine's frame; the disk store, preferences, clock and gate they
// point to must outlive the refresh.
QCoro::Task<bool> refreshM3uPlaylistCache(M3uRefreshInputs in)
{
    const PlaylistRefreshHooks &hooks = in.hooks;
    Clock &clock = in.clock ? *in.clock : Clock::system();
    CatalogIsolateGate &gate = in.gate ? *in.gate : catalogIsolateGate();
    // The input checks come before the download, so bad input costs no traffic and changes nothing
    // stored.
    if (in.m3uUrl.trimmed().isEmpty())
        throw M3uRefreshFailure(QStringLiteral("empty M3U URL"));
    requireValidProfileId(in.profileId);

    hooks.progress(0.03, refresh_labels::loadingLive);
    QList<QByteArray> text = co_await _downloadM3u(in.m3uUrl, clock);
    // The hook is asked between stages, so a cancellation during the download takes effect when
    // the download ends.
    if (hooks.cancelled())
        throw M3uRefreshCancelled();

    hooks.progress(0.35, refresh_labels::building);
    M3uDiskCatalog catalog
        = co_await gatedCatalogCompute(&_parseM3uPiecesForDisk, std::move(text), QStringLiteral("m3u-parse"), gate);
    if (hooks.cancelled())
        throw M3uRefreshCancelled();
    // Stops before anything is written: a web page answered with status 200 that yields no entries
    // must not replace the stored catalog.
    if (catalog.live.isEmpty() && catalog.movies.isEmpty() && catalog.series.isEmpty())
        throw M3uRefreshFailure(QStringLiteral("no playable entries found in playlist"));

    // The storage is checked again after every wait: the app may close it meanwhile.
    const QPointer<LocalStorage> storage(in.storage);
    // Called anew after each wait, because a reference taken before it could point to a destroyed
    // storage.
    const auto liveStorage = [&storage]() -> LocalStorage & {
        if (!storage)
            throw M3uRefreshCancelled();
        return *storage;
    };
    if (!in.diskStore || !in.preferences) {
        hooks.progress(0.9, refresh_labels::saving);
        try {
            LocalStorage &target = liveStorage();
            auto save = saveToBoxCache(target, in.profileId, std::move(catalog));
            co_await std::move(save);
        } catch (const OperationCancelled &) {
            // Only a vanished storage turns this into a cancelled refresh; with the storage alive
            // the cancellation is passed on unchanged.
            if (!storage)
                throw M3uRefreshCancelled();
            throw;
        }
        // No signature is compared or stored on this path, so it reports a change each time.
        co_return true;
    }

    const CatalogDiskStore &store = *in.diskStore;
    hooks.progress(0.5, refresh_labels::building);
    const RawSummaries raw = co_await writeCatalogFiles(store, in.profileId, catalog);
    // The rows are written and the builds read the files: several hundred thousand of them took
    // the UI thread a long moment to free.
    auto rows = std::make_shared<std::array<QList<M3uDiskRow>, 4>>();
    (*rows)[0] = std::move(catalog.live);
    (*rows)[1] = std::move(catalog.movies);
    (*rows)[2] = std::move(catalog.series);
    (*rows)[3] = std::move(catalog.seriesInfo);
    // Only the four row lists leave the catalog. Its category lists are still needed for the
    // signature and the final save.
    freeOffTheUiThread(std::move(rows));
    if (hooks.cancelled())
        throw M3uRefreshCancelled();

    // Besides the raw files, the hidden categories and preferences count too, so hiding one
    // category calls for a rebuild even when the playlist itself is the same.
    const QString signature = playlistContentSignature(in.fingerprint,
        {in.hiddenLive, catalog.liveCategories, raw[0].contentHash, raw[0].lineCount},
        {in.hiddenMovies, catalog.vodCategories, raw[1].contentHash, raw[1].lineCount},
        {in.hiddenSeries, catalog.seriesCategories, raw[2].contentHash, raw[2].lineCount}, *in.preferences);
    if (PlaylistState(liveStorage()).getPlaylistContentSignature(in.profileId) == signature) {
        // An equal signature is not enough: if derived files are missing, the code goes on to
        // build them again.
        const bool derived = co_await store.hasDerivedCatalogArtifacts(in.profileId);
        if (derived) {
            hooks.progress(0.97, refresh_labels::saving);
            co_return false;
        }
    }

    // From here on the cancel hook is no longer asked; the builds run one after another, and the
    // storage is looked up again after them.
    const CatalogDiskPipeline pipeline(store, gate);
    hooks.progress(0.6, refresh_labels::building);
    co_await pipeline.buildCanonicalMovies(in.hiddenMovies, *in.preferences, in.profileId);
    hooks.progress(0.75, refresh_labels::building);
    co_await pipeline.buildCanonicalSeries(in.hiddenSeries, *in.preferences, in.profileId);
    hooks.progress(0.88, refresh_labels::building);
    co_await pipeline.buildCanonicalLive(in.hiddenLive, *in.preferences, in.profileId);

    hooks.progress(0.97, refresh_labels::saving);
    try {
        LocalStorage &target = liveStorage();
        auto saveLists = saveCachedCategoryLists(target, in.profileId, std::move(catalog.liveCategories),
            std::move(catalog.vodCategories), std::move(catalog.seriesCategories));
        co_await std::move(saveLists);
        // The box copies are deleted only after the builds have succeeded, so a failed build
        // leaves them in place.
        StartupPruning pruning(liveStorage());
        auto dropRaw = pruning.deleteDiskBackedRawPlaylistCacheForProfile(in.profileId);
        co_await std::move(dropRaw);
        auto dropCanonical = pruning.deleteDiskBackedCanonicalPlaylistCacheForProfile(in.profileId);
        co_await std::move(dropCanonical);
        // If a step above fails or is cut short, the earlier signature stays, so the next refresh
        // of a changed playlist builds again instead of answering false.
        PlaylistState state(liveStorage());
        auto setSignature = state.setPlaylistContentSignature(signature, in.profileId);
        co_await std::move(setSignature);
    } catch (const OperationCancelled &) {
        // The storage went mid-way: the refresh was cut short, it did not fail.
        if (!storage)
            throw M3uRefreshCancelled();
        throw;
    }
    co_return true;
}

} // namespace orvanel
