/*
 * Runs one Xtream refresh: for live, movies and series in turn it downloads the categories, then
 * their rows, writes them to a raw file and to shards, and compares a content signature with the
 * stored one. Kinds that changed are queued for a canonical build, which may run beside later
 * downloads or wait until they end. Results and signatures are saved last, after the builds, and
 * the set of changed kinds is returned. Without a disk store the rows are kept in memory and saved
 * to the box cache instead. Cancellation and storage loss both surface as
 * _PlaylistRefreshCancelled.
 */
#include "core/refresh/xtream_refresh.h"

#include "core/catalog/adult_title_filter.h"
#include "core/lifecycle/app_foreground_gate.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/refresh/playlist_signature.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_cache/startup_pruning.h"
#include "core/storage/catalog_disk/catalog_disk_pipeline.h"
#include "core/storage/local_storage.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QThread>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace orvanel {

namespace {

constexpr int kAttempts = 3;
constexpr int kConsecutiveFailureLimit = 3;
// While category i is stored, categories i + 1 to i + 3 may already be downloading.
constexpr int kPrefetchAhead = 3;
constexpr double kDownloadShare = 0.9;
constexpr double kBuildShare = 0.07;
constexpr double kSavingProgress = 0.97;

// The wait after attempt 1 is 1 s and after attempt 2 it is 4 s; attempt 3 is the last, so no wait
// follows it.
Millis retryWait(int failedAttempt)
{
    return failedAttempt == 1 ? Millis(1000) : Millis(4000);
}

// Error texts pass through here before they reach the log or an exception message, since a request
// error can carry account details.
QString scrubbedText(const std::exception_ptr &error)
{
    return scrubSensitiveText(exceptionText(error));
}

// One kind's tally: a success resets `consecutive`, while `skippedIds` only grows and later keeps
// the kind from getting a stored signature.
struct _CategoryFailures {
    int consecutive = 0;
    QSet<QString> skippedIds;
};

// A factory rather than a task: a task yields its result once, so each retry has to make a new
// one.
template<typename T> using Call = std::function<QCoro::Task<T>()>;

// The call up to three times, 1 s then 4 s apart. Cancellation is passed on at once.
template<typename T> QCoro::Task<T> _fetchWithRetries(Call<T> call, Clock &clock)
{
    for (int attempt = 1;; ++attempt) {
        // The error is carried out of the handler because co_await is not allowed inside a catch
        // block, and the pause before the next attempt needs one.
        std::exception_ptr failure;
        try {
            auto task = call();
            co_return co_await std::move(task);
        } catch (const _PlaylistRefreshCancelled &) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt >= kAttempts)
            std::rethrow_exception(failure);
        co_await sleepFor(clock, retryWait(attempt));
    }
}

// Requests of one kind started ahead of the category being stored. A request nobody takes
// (the refresh ended first) runs to its end and its failure ends with it, unread.
template<typename R> class _CategoryPrefetcher {
public:
    using Fetch = std::function<QCoro::Task<QList<R>>(int index)>;

    _CategoryPrefetcher(Fetch fetch, int count) : _fetch(std::move(fetch)), _count(count) { }

    void start(int index)
    {
        // Out-of-range indexes are ignored, so the caller may ask past the end near the last
        // categories. An index already waiting is not requested twice.
        if (index < 0 || index >= _count || _pending.contains(index))
            return;
        _pending.emplace(index, _fetch(index));
    }
    // Hands the request over and forgets it; a second take of the same index gives nothing, and
    // the caller then has to use fetch().
    std::optional<QCoro::Task<QList<R>>> take(int index)
    {
        auto it = _pending.find(index);
        if (it == _pending.end())
            return std::nullopt;
        std::optional<QCoro::Task<QList<R>>> task(std::move(it->second));
        _pending.erase(it);
        return task;
    }
    QCoro::Task<QList<R>> fetch(int index) { return _fetch(index); }

private:
    Fetch _fetch;
    int _count;
    std::map<int, QCoro::Task<QList<R>>> _pending;
};

// The rows of one category, or none when it was skipped. The third skipped category in a row
// fails with _CategoryDownloadError.
template<typename R>
QCoro::Task<std::optional<QList<R>>> _downloadCategory(
    QString kind, Category category, _CategoryFailures &failures, Call<QList<R>> fetch, Clock &clock)
{
    std::exception_ptr failure;
    try {
        auto task = _fetchWithRetries<QList<R>>(std::move(fetch), clock);
        QList<R> rows = co_await std::move(task);
        // Only failures in a row count towards the limit: fail, fail, success, fail leaves the
        // counter at 1, and the download goes on.
        failures.consecutive = 0;
        co_return std::optional<QList<R>>(std::move(rows));
    } catch (const _PlaylistRefreshCancelled &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    ++failures.consecutive;
    failures.skippedIds.insert(category.categoryId);
    // Concatenated, not .arg()-chained: a name holding "%4" must stay as it is.
    qCInfo(lcPlaylistRefresh).noquote() << QStringLiteral("[CATALOG] ") + kind + QStringLiteral(" category \"")
            + category.categoryName + QStringLiteral("\" (id=") + category.categoryId
            + QStringLiteral(") skipped after ") + QString::number(kAttempts) + QStringLiteral(" attempts: ")
            + scrubbedText(failure);
    // The first and second failure in a row skip the category; the third ends the refresh, as a
    // server that keeps failing would otherwise leave a mostly empty catalog.
    if (failures.consecutive < kConsecutiveFailureLimit)
        co_return std::nullopt;
    throw _CategoryDownloadError(std::move(kind), std::move(category), failure);
}

template<typename R> using StreamMethod = QCoro::Task<QList<R>> (XtreamService::*)(QString) const;
using CategoryMethod = QCoro::Task<QList<Category>> (XtreamService::*)() const;

// `word` must be one of the kind words _refreshProgressPattern accepts, or the counting label is
// shown untranslated.
struct KindStep {
    QString kind;
    QString label;
    QString word; // in "Loading <word> i/n..."
};

CategoryMethod categoryCall(int index)
{
    return index == 0 ? &XtreamService::getLiveCategories
        : index == 1  ? &XtreamService::getVodCategories
                      : &XtreamService::getSeriesCategories;
}

// The position in this table identifies a kind throughout the run: the category, writer and
// failure arrays and the branches on 0 and 1 all rely on live, movies, series in this order.
const std::array<KindStep, 3> &kindSteps()
{
    static const std::array<KindStep, 3> steps {{
        {catalog_kind::live, refresh_labels::loadingLive, QStringLiteral("live TV")},
        {catalog_kind::movies, refresh_labels::loadingMovies, QStringLiteral("movies")},
        {catalog_kind::series, refresh_labels::loadingSeries, QStringLiteral("series")},
    }};
    return steps;
}

// The state of a single refresh. Its coroutines use `this` across suspensions, so the object has
// to outlive the downloads and builds it started; run() therefore waits for the builds on failure
// too.
class XtreamRefreshRun {
public:
    explicit XtreamRefreshRun(XtreamRefreshInputs inputs);
    QCoro::Task<QSet<QString>> run();

private:
    QCoro::Task<> openWriters();
    QCoro::Task<> downloadKinds();
    QCoro::Task<> downloadKind(int index);
    QCoro::Task<QList<Category>> fetchCategories(CategoryMethod method);
    QCoro::Task<> publishCategoriesEarly(QString kind, QList<Category> categories);
    template<typename R> QCoro::Task<QList<R>> loadByCategory(int index, StreamMethod<R> method);
    QCoro::Task<> onKindDownloaded(int index, qint64 elapsedMs);
    void enqueueBuild(int index);
    QCoro::Task<> buildStep(int index);
    QCoro::Task<int> build(int index) const;
    void emitBuildProgress();
    QCoro::Task<> waitForBuilds();
    QCoro::Task<> abortWriters();
    QCoro::Task<> saveResults();
    QCoro::Task<> storeResults();
    void throwIfCancelled() const;
    // The storage is checked again after every wait: the app may close it meanwhile.
    void throwIfStorageGone() const;
    LocalStorage &storage() const;

    const QSet<QString> &hiddenForKind(int index) const;
    QList<Category> &categoriesForKind(int index) { return m_categories[index]; }
    CatalogDiskWriter *writerForKind(int index) const { return m_writers[index].get(); }

    XtreamRefreshInputs m_in;
    // Becomes null when the storage object is destroyed, which is how a closing app is noticed
    // after a wait.
    QPointer<LocalStorage> m_storage;
    Clock &m_clock;
    // Set only when there is both a disk store and preferences; without it no build is queued.
    std::optional<CatalogDiskPipeline> m_pipeline;
    // Stays empty when no credential is found; no signature can then be made and each downloaded
    // kind counts as changed.
    std::optional<QString> m_fingerprint;
    PlaylistKindSignatures m_previous;
    // Holds unchanged kinds as well, because saving replaces the stored text as a whole and a kind
    // left out would lose its signature.
    PlaylistKindSignatures m_newSignatures;
    QSet<QString> m_changed;
    QHash<QString, QString> m_failedBuilds;
    QList<int> m_deferredBuilds; // kind indexes, in kind order
    bool m_parallelBuilds = false;
    int m_buildsEnqueued = 0;
    int m_buildsDone = 0;
    // Holds back build progress while downloads still report theirs, so the bar does not jump
    // above 0.9 and back.
    bool m_downloadsFinished = false;

    std::array<QList<Category>, 3> m_categories;
    std::array<std::unique_ptr<CatalogDiskWriter>, 3> m_writers;
    std::array<_CategoryFailures, 3> m_failures;
    // The three row lists are filled only without a disk store; otherwise the rows live in the raw
    // files and these stay empty.
    QList<StreamItem> m_liveRows;
    QList<Movie> m_movieRows;
    QList<Series> m_seriesRows;

    // Taken by each build for its whole length, so builds may overlap downloads but not one
    // another.
    AsyncMutex m_buildChain;
    std::vector<QCoro::Task<>> m_builds;
};

// The storage pointer and the clock are read from `m_in`, which works because it is declared, and
// so initialised, before them.
XtreamRefreshRun::XtreamRefreshRun(XtreamRefreshInputs inputs)
    : m_in(std::move(inputs)), m_storage(m_in.storage), m_clock(m_in.clock ? *m_in.clock : Clock::system())
{
    if (m_in.diskStore && m_in.preferences) {
        m_pipeline = m_in.buildGate ? CatalogDiskPipeline(*m_in.diskStore, *m_in.buildGate)
                                    : CatalogDiskPipeline(*m_in.diskStore);
    }
    // The profile's own credential comes first, the one without a profile id is the fallback.
    std::optional<Credential> credential = m_in.storage->getCredential(m_in.profileId);
    if (!credential)
        credential = m_in.storage->getCredential();
    if (credential)
        m_fingerprint = playlistCredentialFingerprint(*credential);
    m_previous
        = decodePlaylistContentSignatures(PlaylistState(*m_in.storage).getPlaylistContentSignature(m_in.profileId));
    // A positive `processorCount` overrides the detected one. With four or more processors builds
    // start beside the downloads; with three or fewer they wait until the downloads have ended.
    const int processors = m_in.processorCount > 0 ? m_in.processorCount : QThread::idealThreadCount();
    m_parallelBuilds = processors > 3;
}

void XtreamRefreshRun::throwIfCancelled() const
{
    if (m_in.hooks.cancelled())
        throw _PlaylistRefreshCancelled();
}

void XtreamRefreshRun::throwIfStorageGone() const
{
    if (!m_storage)
        throw _PlaylistRefreshCancelled();
}

LocalStorage &XtreamRefreshRun::storage() const
{
    throwIfStorageGone();
    return *m_storage;
}

const QSet<QString> &XtreamRefreshRun::hiddenForKind(int index) const
{
    return index == 0 ? m_in.hiddenLive : index == 1 ? m_in.hiddenMovies : m_in.hiddenSeries;
}

QCoro::Task<QSet<QString>> XtreamRefreshRun::run()
{
    std::exception_ptr failure;
    try {
        auto opening = openWriters();
        co_await std::move(opening);
        auto downloads = downloadKinds();
        co_await std::move(downloads);
    } catch (...) {
        failure = std::current_exception();
    }
    // The clean-up sits outside the handler because it has to co_await, and the first error is
    // rethrown only once the writers and builds are done.
    if (failure) {
        co_await abortWriters();
        // A build already started writes its own files; nothing may outlive the refresh.
        co_await waitForBuilds();
        std::rethrow_exception(failure);
    }

    // Reached only when all downloads succeeded, so a failed refresh never starts its deferred
    // builds.
    for (const int index : std::as_const(m_deferredBuilds))
        enqueueBuild(index);
    m_downloadsFinished = true;
    // Zero builds would divide by zero. With one of two builds done this reports 1/2 * 0.07 + 0.9
    // = 0.935.
    if (m_buildsEnqueued != 0)
        m_in.hooks.progress(
            double(m_buildsDone) / m_buildsEnqueued * kBuildShare + kDownloadShare, refresh_labels::building);
    co_await waitForBuilds();
    // A cancelled build step returns without an error, so the check here is what keeps a run with
    // unbuilt kinds from being saved as complete.
    throwIfCancelled();

    if (m_changed.isEmpty()) {
        qCInfo(lcPlaylistRefresh).noquote() << "[CATALOG] content unchanged: skipping canonical rebuild";
        m_in.hooks.progress(kSavingProgress, refresh_labels::saving);
        co_return QSet<QString> {};
    }
    // A kind whose build failed must not get its new signature stored, or the next refresh could
    // take the same content for already built. It stays in `m_changed` all the same.
    m_newSignatures.removeIf([this](const auto &entry) { return m_failedBuilds.contains(entry.first); });
    m_in.hooks.progress(kSavingProgress, refresh_labels::saving);
    co_await saveResults();
    co_return static_cast<const QSet<QString> &>(m_changed);
}

QCoro::Task<> XtreamRefreshRun::openWriters()
{
    requireValidProfileId(m_in.profileId);
    // Without a disk store the writers stay null, and the later steps read that as in-memory mode.
    if (!m_in.diskStore)
        co_return;
    for (int i = 0; i < 3; ++i)
        m_writers[i] = co_await m_in.diskStore->openWriter(m_in.profileId, kindSteps()[i].kind);
}

QCoro::Task<> XtreamRefreshRun::abortWriters()
{
    // A slot may be null, either because there is no disk store or because opening failed
    // part-way.
    for (auto &writer : m_writers) {
        if (writer)
            co_await writer->abort();
    }
}

QCoro::Task<> XtreamRefreshRun::downloadKinds()
{
    for (int i = 0; i < 3; ++i) {
        auto step = downloadKind(i);
        co_await std::move(step);
    }
}

QCoro::Task<QList<Category>> XtreamRefreshRun::fetchCategories(CategoryMethod method)
{
    // The lambdas hold the service by shared pointer instead of reaching it through `this`, so it
    // stays alive as long as a request uses it.
    std::shared_ptr<const XtreamService> service = m_in.service;
    AppForegroundGate *gate = m_in.foregroundGate;
    Call<QList<Category>> call = [service, gate, method]() {
        return runWhileForeground(gate, [service, method]() { return ((*service).*method)(); });
    };
    co_return co_await _fetchWithRetries<QList<Category>>(std::move(call), m_clock);
}

QCoro::Task<> XtreamRefreshRun::downloadKind(int index)
{
    const KindStep &step = kindSteps()[index];
    // The run is cancellable between kinds as well as between categories. The kinds start at
    // progress 0, 0.3 and 0.6.
    throwIfCancelled();
    m_in.hooks.progress(index / 3.0 * kDownloadShare, step.label);
    QElapsedTimer stopwatch;
    stopwatch.start();

    // The full list is kept, hidden categories included: both the signature and the saved category
    // lists are made from it.
    categoriesForKind(index) = co_await fetchCategories(categoryCall(index));
    co_await publishCategoriesEarly(step.kind, categoriesForKind(index));

    co_await yieldToEventLoop();
    if (index == 0)
        m_liveRows = co_await loadByCategory<StreamItem>(index, &XtreamService::getLiveStreams);
    else if (index == 1)
        m_movieRows = co_await loadByCategory<Movie>(index, &XtreamService::getVodStreams);
    else
        m_seriesRows = co_await loadByCategory<Series>(index, &XtreamService::getSeries);

    co_await yieldToEventLoop();
    m_in.hooks.progress((index + 1) / 3.0 * kDownloadShare, step.label);
    // The time is taken before the commit, so the logged figure covers downloading and writing
    // rows but not the rename.
    co_await onKindDownloaded(index, stopwatch.elapsed());
}

QCoro::Task<> XtreamRefreshRun::publishCategoriesEarly(QString kind, QList<Category> categories)
{
    if (!m_in.hooks.onCategoriesPublished)
        co_return;
    // The categories are stored before the hook is called, so whoever reacts to it can already
    // read them. storage() throws when the storage has gone during the download.
    CatalogCache cache(storage());
    if (kind == catalog_kind::live)
        co_await cache.saveCachedLiveCategories(std::move(categories), m_in.profileId);
    else if (kind == catalog_kind::movies)
        co_await cache.saveCachedVodCategories(std::move(categories), m_in.profileId);
    else
        co_await cache.saveCachedSeriesCategories(std::move(categories), m_in.profileId);
    m_in.hooks.onCategoriesPublished(kind);
}

// Fetches the visible categories in order and writes each before the next is awaited. The returned
// list holds rows only without a disk store; otherwise it is empty and the raw file and shards are
// the result.
template<typename R> QCoro::Task<QList<R>> XtreamRefreshRun::loadByCategory(int index, StreamMethod<R> method)
{
    const KindStep &step = kindSteps()[index];
    const QSet<QString> &hidden = hiddenForKind(index);
    QList<Category> visible;
    for (const Category &category : std::as_const(categoriesForKind(index))) {
        // Hidden ids are compared with the trimmed id, and a blank id is dropped; the request
        // later sends the id as the provider gave it.
        const QString id = category.categoryId.trimmed();
        if (!id.isEmpty() && !hidden.contains(id))
            visible.append(category);
    }
    if (visible.isEmpty())
        co_return QList<R> {};

    std::shared_ptr<const XtreamService> service = m_in.service;
    AppForegroundGate *gate = m_in.foregroundGate;
    // Everything is captured by value because a prefetched request can outlive this function when
    // the refresh ends early.
    _CategoryPrefetcher<R> prefetcher(
        [service, gate, method, visible](int i) {
            const QString id = visible[i].categoryId;
            return runWhileForeground(gate, [service, method, id]() { return ((*service).*method)(id); });
        },
        static_cast<int>(visible.size()));
    // Starts 0 to 2; the loop adds i + 3. With five categories, i = 0 starts 3, i = 1 starts 4,
    // and from i = 2 on the index is out of range and ignored.
    for (int i = 0; i < kPrefetchAhead; ++i)
        prefetcher.start(i);

    // Shards exist for movies and series only; live rows go to the raw file alone.
    const bool shards = step.kind != catalog_kind::live && m_in.diskStore.has_value();
    CatalogDiskWriter *writer = writerForKind(index);
    const int count = static_cast<int>(visible.size());
    // Ids whose shards survive the pruning after the loop: those written now and those skipped.
    QSet<QString> kept;
    QList<R> inMemory;
    for (int i = 0; i < count; ++i) {
        throwIfCancelled();
        prefetcher.start(i + kPrefetchAhead);
        // The task can only be moved, but std::function needs a copyable callable, hence the
        // shared pointer around it.
        auto pending = std::make_shared<std::optional<QCoro::Task<QList<R>>>>(prefetcher.take(i));
        Call<QList<R>> fetch = [pending, &prefetcher, i]() -> QCoro::Task<QList<R>> {
            // The first attempt consumes the prefetched request. The reset makes a retry fall
            // through to a new request instead of awaiting a task that was already moved away.
            if (*pending) {
                QCoro::Task<QList<R>> first = std::move(**pending);
                pending->reset();
                return first;
            }
            return prefetcher.fetch(i);
        };
        const Category &category = visible[i];
        auto download = _downloadCategory<R>(step.kind, category, m_failures[index], std::move(fetch), m_clock);
        std::optional<QList<R>> rows = co_await std::move(download);

        if (rows) {
            // The JSON lines and the shard are made on a pool thread (on the UI thread they
            // took about 0.4 s of a medium refresh); the run waits, so the writer has one user
            // at a time.
            const std::optional<CatalogDiskStore> store = shards ? m_in.diskStore : std::nullopt;
            if (writer || store) {
                auto write = computeInBackground(
                    [writer, store, profileId = m_in.profileId, kind = step.kind, categoryId = category.categoryId](
                        const QList<R> &items) {
                        // Adult titles never reach a shard: the shard readers trust what they find.
                        QList<QByteArray> maps;
                        if (store)
                            maps.reserve(items.size());
                        // The writer gets each row, adult titles included, and must get it before
                        // the map is moved into the shard list.
                        for (const R &row : items) {
                            QByteArray map = row.toJson();
                            if (writer)
                                writer->addJson(map);
                            if (store && !isLikelyAdultVodTitle(row.name))
                                maps.append(std::move(map));
                        }
                        if (store)
                            store->writeCategoryShardNow(profileId, kind, categoryId, maps);
                    },
                    *rows, QStringLiteral("xtream_category_write"));
                co_await std::move(write);
            }
            if (shards)
                kept.insert(category.categoryId);
            // Without a disk store nothing was written above, so the rows have to be collected
            // here.
            if (!m_in.diskStore)
                inMemory.append(std::move(*rows));
        } else if (shards) {
            // Skipped: its previous shard survives.
            kept.insert(category.categoryId);
        }
        // Skipped categories advance the bar too. For movies (index 1), the second of four
        // categories gives (2/4 + 1) / 3 * 0.9 = 0.45 and "Loading movies 2/4...".
        m_in.hooks.progress(((i + 1.0) / count + index) / 3.0 * kDownloadShare,
            QStringLiteral("Loading %1 %2/%3...").arg(step.word).arg(i + 1).arg(count));
        co_await yieldToEventLoop();
    }
    // Pruning waits until the loop has ended normally; a cancelled or failed download leaves the
    // old shards in place.
    if (shards)
        co_await m_in.diskStore->pruneCategoryShards(m_in.profileId, step.kind, kept);
    co_return inMemory;
}

QCoro::Task<> XtreamRefreshRun::onKindDownloaded(int index, qint64 elapsedMs)
{
    const QString &kind = kindSteps()[index].kind;
    CatalogDiskWriter *writer = writerForKind(index);
    // In-memory mode has no file to hash, so the kind always counts as changed and no build is
    // queued.
    if (!m_in.diskStore || !writer) {
        m_changed.insert(kind);
        co_return;
    }
    // The raw file must be in place under its final name before rawReady is announced and before a
    // build is queued.
    co_await commitCatalogWriter(*writer);
    qCInfo(lcPlaylistRefresh).noquote()
        << QStringLiteral("[CATALOG] download %1: %2ms items=%3").arg(kind).arg(elapsedMs).arg(writer->lineCount());
    m_in.hooks.coldStage(kind, ColdCatalogStage::rawReady);

    std::optional<QString> signature;
    if (m_fingerprint && m_in.preferences) {
        signature = playlistKindContentSignature(categoriesForKind(index), writer->contentHash(), writer->lineCount(),
            *m_fingerprint, hiddenForKind(index), kind, *m_in.preferences);
        // A kind with skipped categories keeps no signature, so it is rebuilt next time.
        if (m_failures[index].skippedIds.isEmpty())
            m_newSignatures.append({kind, *signature});
    }
    // An equal signature is not enough: if the derived files are missing, the kind is still
    // treated as changed and built again.
    if (signature && signature == signatureForKind(m_previous, kind)) {
        const bool derived = co_await m_in.diskStore->hasDerivedCatalogArtifactsForKind(m_in.profileId, kind);
        if (derived) {
            qCInfo(lcPlaylistRefresh).noquote()
                << QStringLiteral("[CATALOG] %1 unchanged: skipping canonical build").arg(kind);
            // The existing files are current, so listeners are told the canonical stage is reached
            // although no build ran.
            m_in.hooks.coldStage(kind, ColdCatalogStage::canonicalReady);
            co_return;
        }
    }
    m_changed.insert(kind);
    if (m_parallelBuilds)
        enqueueBuild(index);
    else
        m_deferredBuilds.append(index);
}

void XtreamRefreshRun::enqueueBuild(int index)
{
    // Leaving before the counter grows keeps the progress fraction limited to builds that really
    // run.
    if (!m_pipeline || !m_in.preferences)
        return;
    ++m_buildsEnqueued;
    // QCoro tasks start running when they are created; keeping the task here is what lets
    // waitForBuilds await its end.
    m_builds.push_back(buildStep(index));
}

QCoro::Task<int> XtreamRefreshRun::build(int index) const
{
    const CatalogProfilePreferences &preferences = *m_in.preferences;
    if (index == 0)
        return m_pipeline->buildCanonicalLive(m_in.hiddenLive, preferences, m_in.profileId);
    if (index == 1)
        return m_pipeline->buildCanonicalMovies(m_in.hiddenMovies, preferences, m_in.profileId);
    return m_pipeline->buildCanonicalSeries(m_in.hiddenSeries, preferences, m_in.profileId);
}

QCoro::Task<> XtreamRefreshRun::buildStep(int index)
{
    // Builds run one after another, in the order they were enqueued.
    AsyncMutex::Guard turn = co_await m_buildChain.lock();
    if (m_in.hooks.cancelled())
        co_return;
    const QString &kind = kindSteps()[index].kind;
    QElapsedTimer stopwatch;
    stopwatch.start();
    std::exception_ptr failure;
    int count = 0;
    // A build error stays inside this step: it is recorded for run(), while the other kinds still
    // build and the refresh goes on.
    try {
        auto task = build(index);
        count = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        qCInfo(lcPlaylistRefresh).noquote()
            << QStringLiteral("[CATALOG] build %1: %2ms count=%3").arg(kind).arg(stopwatch.elapsed()).arg(count);
        m_in.hooks.coldStage(kind, ColdCatalogStage::canonicalReady);
    } else {
        const QString error = scrubbedText(failure);
        m_failedBuilds.insert(kind, error);
        qCInfo(lcPlaylistRefresh).noquote() << QStringLiteral("[CATALOG] build %1 failed: %2").arg(kind, error);
    }
    // Failed builds count as done too, otherwise the bar would stop short of 0.97.
    ++m_buildsDone;
    emitBuildProgress();
}

void XtreamRefreshRun::emitBuildProgress()
{
    if (!m_downloadsFinished || m_buildsEnqueued == 0)
        return;
    m_in.hooks.progress(
        double(m_buildsDone) / m_buildsEnqueued * kBuildShare + kDownloadShare, refresh_labels::building);
}

QCoro::Task<> XtreamRefreshRun::waitForBuilds()
{
    // Awaited in queue order, which is also the order they finish in. Build errors were caught in
    // buildStep, so a failed kind does not interrupt the wait.
    for (std::size_t i = 0; i < m_builds.size(); ++i) {
        QCoro::Task<> step = std::move(m_builds[i]);
        co_await std::move(step);
    }
    m_builds.clear();
}

QCoro::Task<> XtreamRefreshRun::saveResults()
{
    try {
        auto store = storeResults();
        co_await std::move(store);
    } catch (const OperationCancelled &) {
        // The storage went mid-way: the run was cut short, it did not fail.
        if (!m_storage)
            throw _PlaylistRefreshCancelled();
        throw;
    }
}

QCoro::Task<> XtreamRefreshRun::storeResults()
{
    const QString &profile = m_in.profileId;
    co_await saveCachedCategoryLists(storage(), profile, m_categories[0], m_categories[1], m_categories[2]);
    if (m_in.diskStore) {
        // The rows now live on disk, so their box cache copies go. The canonical copies are
        // dropped only when no build failed, so a failed one does not also cost the profile its
        // cached lists.
        StartupPruning pruning(storage());
        co_await pruning.deleteDiskBackedRawPlaylistCacheForProfile(profile);
        if (m_pipeline && m_failedBuilds.isEmpty())
            co_await pruning.deleteDiskBackedCanonicalPlaylistCacheForProfile(profile);
    } else {
        CatalogCache cache(storage());
        // The rows are moved, not copied, as this is their last use; the storage is checked again
        // between the saves.
        co_await cache.saveCachedLiveStreams(std::move(m_liveRows), profile);
        throwIfStorageGone();
        co_await cache.saveCachedVodMovies(std::move(m_movieRows), profile);
        throwIfStorageGone();
        co_await cache.saveCachedSeries(std::move(m_seriesRows), profile);
    }
    // Signatures are written last: if an earlier save is cut short, the old ones remain and the
    // next refresh does not mistake unsaved content for stored.
    if (!m_newSignatures.isEmpty()) {
        PlaylistState state(storage());
        co_await state.setPlaylistContentSignature(encodePlaylistContentSignatures(m_newSignatures), profile);
    }
}

} // namespace

// The base class is initialised first, so the message is built before the arguments are moved into
// the members.
_CategoryDownloadError::_CategoryDownloadError(QString kind, Category category, std::exception_ptr cause)
    : AppException(QStringLiteral("%1 category \"%2\" (id=%3): %4")
                       .arg(kind, category.categoryName, category.categoryId, scrubbedText(cause))),
      m_kind(std::move(kind)),
      m_category(std::move(category)),
      m_cause(std::move(cause))
{
    // Rethrowing is how the cause's type is found out. Only an AppException sets the status; a
    // null cause or another type leaves it at its default.
    try {
        if (m_cause)
            std::rethrow_exception(m_cause);
    } catch (const AppException &error) {
        m_status = error.httpStatus();
    } catch (...) {
    }
}

QCoro::Task<QSet<QString>> _refreshXtreamPlaylistCache(XtreamRefreshInputs inputs)
{
    // `run` lives in this coroutine's frame. Awaiting here, rather than returning the inner task,
    // keeps it alive until the refresh has ended.
    XtreamRefreshRun run(std::move(inputs));
    co_return co_await run.run();
}

} // namespace orvanel
