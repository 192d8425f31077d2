/*
 * Answers title searches, and finds the prevailing audio language, from catalogs held in memory
 * for movies, series and live channels. A configuration carries the index files, the hidden
 * categories and a signature derived from both and the profile. ensureLoaded() compares signatures
 * and, when they differ, has a loader thread build the catalogs, while queries run on a thread of
 * their own. A query never loads anything itself, so ensureLoaded() has to be awaited first, as
 * searchTopN() and the label language provider do. The providers at the end recompute the
 * configuration and the language when their inputs change.
 */
#include "core/search/home_search_service.h"

#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog/title_normalizer.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/models/catalog_json.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/json.h"
#include "core/utils/text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace orvanel {

Q_LOGGING_CATEGORY(lcHomeSearch, "orvanel.homesearch")

namespace {

// These strings key the worker's catalogs map, so the kind given to query() must equal one of them
// exactly; any other finds no catalog and yields no rows.
const QString kMovies = QStringLiteral("movies");
const QString kSeries = QStringLiteral("series");
const QString kLive = QStringLiteral("live");

// Reduces a language tag to its lower-case part before the first '-' or '_': " pt-BR " gives "pt",
// "en_US" gives "en", "fr" stays "fr". A tag that starts with a separator gives an empty string,
// which the caller drops.
QString primaryCode(const QString &tag)
{
    const QString t = trimUnicode(tag).toLower();
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('_'))
            return t.left(i);
    }
    return t;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Configuration

std::optional<CatalogFile> _searchIndexPathIfExists(const std::optional<CatalogReadPass> &pass, const QString &kind)
{
    if (!pass)
        return std::nullopt;
    return CatalogReadPass::existing(pass->searchIndexPath(kind));
}

// Builds the text that decides whether the resident catalogs still fit. Profile "p1" with a
// 120-byte movies file "/c/m" modified at 5000 ms, hidden movie categories 7 and 3 and nothing
// else gives "p1|/c/m:120:5000|hv:3,7|hs:|hl:". Size and modification time stand in for the
// content, so a rewritten index changes the signature without being read.
QString homeSearchSignature(const std::optional<QString> &profileId, const std::optional<CatalogFile> &moviesPath,
    const std::optional<CatalogFile> &seriesPath, const std::optional<CatalogFile> &livePath, QStringList hiddenVod,
    QStringList hiddenSeries, QStringList hiddenLive)
{
    QString signature = profileId.value_or(QString());
    for (const std::optional<CatalogFile> &path : {moviesPath, seriesPath, livePath}) {
        if (!path)
            continue;
        // A path whose file is gone adds nothing, exactly like an absent path, so both give the
        // same signature.
        const QFileInfo info(path->path());
        if (!info.exists())
            continue;
        signature += QLatin1Char('|') + path->path() + QLatin1Char(':') + QString::number(info.size())
            + QLatin1Char(':') + QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorting makes the signature independent of the order in which categories were hidden;
    // otherwise a mere reordering would force a full reload. The lists are by-value copies, so the
    // caller's order is untouched.
    hiddenVod.sort();
    hiddenSeries.sort();
    hiddenLive.sort();
    // The prefixes keep the three lists apart: category 5 hidden among movies must not look the
    // same as category 5 hidden among series.
    signature += QStringLiteral("|hv:") + hiddenVod.join(QLatin1Char(','));
    signature += QStringLiteral("|hs:") + hiddenSeries.join(QLatin1Char(','));
    signature += QStringLiteral("|hl:") + hiddenLive.join(QLatin1Char(','));
    return signature;
}

// Without a read pass there is no configuration at all, which searchTopN() passes on as "no
// answer" rather than as an empty result.
std::optional<HomeSearchConfig> buildHomeSearchConfig(const std::optional<CatalogReadPass> &pass,
    const QStringList &hiddenVod, const QStringList &hiddenSeries, const QStringList &hiddenLive)
{
    if (!pass)
        return std::nullopt;
    return homeSearchConfigOf(pass->profileId(), _searchIndexPathIfExists(pass, kMovies),
        _searchIndexPathIfExists(pass, kSeries), _searchIndexPathIfExists(pass, kLive), hiddenVod, hiddenSeries,
        hiddenLive);
}

std::optional<HomeSearchConfig> homeSearchConfigOf(const QString &profileId,
    const std::optional<CatalogFile> &moviesPath, const std::optional<CatalogFile> &seriesPath,
    const std::optional<CatalogFile> &livePath, const QStringList &hiddenVod, const QStringList &hiddenSeries,
    const QStringList &hiddenLive)
{
    HomeSearchConfig config;
    config.moviesIndexPath = moviesPath;
    config.seriesIndexPath = seriesPath;
    config.liveIndexPath = livePath;
    // One index file is enough for a configuration; a kind without a file then loads as an empty
    // catalog. Only when all three are absent is there nothing to search.
    if (!config.moviesIndexPath && !config.seriesIndexPath && !config.liveIndexPath)
        return std::nullopt;
    config.hiddenVodCategoryIds = hiddenVod;
    config.hiddenSeriesCategoryIds = hiddenSeries;
    config.hiddenLiveCategoryIds = hiddenLive;
    config.signature = homeSearchSignature(profileId, config.moviesIndexPath, config.seriesIndexPath,
        config.liveIndexPath, hiddenVod, hiddenSeries, hiddenLive);
    return config;
}

// ---------------------------------------------------------------------------------------------
// Worker-side functions

_ResidentCatalog _loadCatalog(const std::optional<CatalogFile> &path, const QSet<QString> &hidden, bool vodTitles)
{
    // Every kept row is appended to both texts and rows, even when its text is empty, because a
    // search hit's index into texts is used directly as an index into rows.
    _ResidentCatalog catalog;
    if (!path)
        return catalog;
    // Rows of hidden categories are left out here, at load time, so hiding or showing a category
    // takes a reload; the hidden lists are part of the signature for that reason. A row without a
    // category_id is kept.
    readCatalogJsonl(*path, [&](const json::Value &row) {
        if (const std::optional<QString> category = jsonText(json::member(row, "category_id"));
            category && hidden.contains(*category))
            return true;
        // A non-null "st" is taken as text that is already normalized and is appended unchanged;
        // only rows without it pay for the normalization below.
        const json::Value *st = json::member(row, "st");
        QString text;
        if (st && !st->IsNull()) {
            text = jsonText(st).value_or(QString());
        } else {
            const QString name = jsonText(json::member(row, "name")).value_or(QString());
            if (vodTitles) {
                const QString trimmed = trimUnicode(name);
                const QString cleaned = trimUnicode(normalizeVodTitle(trimmed).title);
                // When cleaning alters a title, both forms go into the text so that either can be
                // matched: if "Dune (2021)" were cleaned to "Dune", the text would be "Dune Dune
                // (2021)" before normalization. If cleaning leaves nothing or changes nothing, the
                // trimmed name stands alone.
                text = !cleaned.isEmpty() && cleaned != trimmed ? cleaned + QLatin1Char(' ') + trimmed : trimmed;
            } else {
                text = name;
            }
            text = normalize(text);
        }
        catalog.texts.appendNormalized(text);
        catalog.rows.append(json::serialize(row));
        return true;
    });
    return catalog;
}

// Picks, among the preferred languages, the one that the names of a sample of rows signal most
// often. No rows, no usable tag or no match gives no answer.
std::optional<QString> _dominantLabelLanguage(const QList<HomeSearchRow> *rows, const QStringList &preferredTags)
{
    if (!rows || rows->isEmpty() || preferredTags.isEmpty())
        return std::nullopt;
    QStringList wanted;
    for (const QString &tag : preferredTags) {
        if (trimUnicode(tag).isEmpty())
            continue;
        // Tags that share a primary code collapse into one entry: "en-US" and "en_GB" leave a
        // single "en".
        const QString code = primaryCode(tag);
        if (!code.isEmpty() && !wanted.contains(code))
            wanted.append(code);
    }
    if (wanted.isEmpty())
        return std::nullopt;
    const qsizetype count = rows->size();
    // Rounding the division up keeps the sample at 500 rows or fewer for ordinary sizes while
    // spreading it over the whole list: 500 rows give step 1, 501 give step 2 (251 rows read),
    // 1200 give step 3 (400 rows read). The lower bound of 1 keeps the loop advancing.
    const qsizetype step = std::clamp<qsizetype>((count + 499) / 500, 1, 1048576);
    // The hash has no dependable iteration order, so this list makes the outcome of a tie
    // repeatable.
    QStringList order; // codes in the order first counted
    QHash<QString, int> counts;
    for (qsizetype i = 0; i < count; i += step) {
        const std::optional<json::Document> row = json::parse((*rows)[i]);
        if (!row)
            continue;
        const QString name = jsonText(json::member(*row, "name")).value_or(QString());
        if (name.isEmpty())
            continue;
        // A name that signals several wanted languages counts once towards each of them, so the
        // counts can add up to more than the rows sampled.
        for (const QString &code : detectCatalogVariantSignals(name).audioLanguages) {
            if (!wanted.contains(code))
                continue;
            if (!counts.contains(code))
                order.append(code);
            ++counts[code];
        }
    }
    std::optional<QString> best;
    int bestCount = 0;
    for (const QString &code : order) {
        // The strict comparison lets the code counted first win a tie: with "fr" met before "en"
        // and 4 each, "fr" is the answer.
        if (counts.value(code) > bestCount) {
            best = code;
            bestCount = counts.value(code);
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// The worker: a query thread that owns the resident catalogs, and a loader thread that builds
// new snapshots. A query copies the current snapshot under the lock and searches it outside.

namespace {

// The outcome of a load, carried as a value because exceptions are caught on the loader thread;
// ensureLoaded() turns a failed reply back into a HomeSearchLoadError on the awaiting side.
struct LoadReply {
    bool ok = true;
    QString error;
};

// The outcome of a job on the query thread. query() fills rows, dominantLabelLanguage() fills
// language; error may stay empty even when ok is false.
struct QueryReply {
    bool ok = true;
    QList<HomeSearchRow> rows;
    std::optional<QString> language;
    QString error;
};

} // namespace

// Holds both threads and the catalogs they share. Only the catalogs map is guarded by the mutex;
// the catalogs themselves are const after they are published, so readers need no lock while
// searching.
class HomeSearchWorker {
public:
    HomeSearchWorker()
    {
        thread.setObjectName(QStringLiteral("home-search"));
        // The receiver has no parent, since an object with one cannot be moved to another thread.
        // Calls queued to it run in the query thread's event loop, one after another, and it is
        // deleted when that thread finishes.
        receiver = new QObject;
        receiver->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, receiver, &QObject::deleteLater);
        // A single loader thread makes loads run in the order they were requested; the negative
        // expiry keeps that thread alive between loads.
        loader.setMaxThreadCount(1);
        loader.setExpiryTimeout(-1);
        thread.start();
    }
    ~HomeSearchWorker()
    {
        // Loader jobs use a raw pointer to this worker and call swapIn(), so they must end before
        // any member is destroyed. The query thread is then stopped and joined, because destroying
        // a QThread that is still running aborts the program.
        loader.waitForDone();
        thread.quit();
        thread.wait();
    }

    // Answers null for a kind that was never loaded. The returned pointer keeps its catalog alive
    // even if swapIn() replaces it a moment later.
    std::shared_ptr<const _ResidentCatalog> snapshot(const QString &kind) const
    {
        QMutexLocker lock(&mutex);
        return catalogs.value(kind);
    }
    void swapIn(const QString &kind, std::shared_ptr<const _ResidentCatalog> catalog)
    {
        QMutexLocker lock(&mutex);
        catalogs.insert(kind, std::move(catalog));
    }

    QThread thread;
    QObject *receiver = nullptr;
    QThreadPool loader;
    mutable QMutex mutex;
    QHash<QString, std::shared_ptr<const _ResidentCatalog>> catalogs;
};

// One load in progress, shared by every caller that waits for the same signature. ensureLoaded()
// also compares flights by pointer to tell its own load from one started later.
struct HomeSearchService::Flight {
    QString signature;
    QFuture<LoadReply> future;
};

namespace {
HomeSearchService *g_service = nullptr;
} // namespace

QCoro::Task<HomeSearchService *> HomeSearchService::instance()
{
    // Nothing is awaited between this check and the assignment, so calls made from one thread
    // cannot interleave and create two services.
    if (!g_service) {
        auto *service = new HomeSearchService();
        if (!service->isRunning()) {
            delete service;
            // Not remembered: the next call tries to start it again.
            throw HomeSearchLoadError(QStringLiteral("The search worker could not start"));
        }
        g_service = service; // lives until the process ends
    }
    co_return g_service;
}

HomeSearchService::HomeSearchService(QObject *parent) : QObject(parent), m_worker(std::make_unique<HomeSearchWorker>())
{
}

HomeSearchService::~HomeSearchService() = default;

bool HomeSearchService::isRunning() const
{
    return m_worker && m_worker->thread.isRunning();
}

// Makes the resident catalogs match the configuration: returns at once if its signature is the
// loaded one, joins a load already running for it, or else starts a new one. Throws
// HomeSearchLoadError if the load fails.
QCoro::Task<> HomeSearchService::ensureLoaded(HomeSearchConfig config)
{
    if (m_loadedSignature == config.signature)
        co_return;
    std::shared_ptr<Flight> flight;
    if (m_loadInFlight && m_loadInFlight->signature == config.signature) {
        flight = m_loadInFlight;
    } else {
        flight = std::make_shared<Flight>();
        flight->signature = config.signature;
        // QPromise can be moved but not copied; the shared pointer lets the job that captures it
        // be copied.
        auto promise = std::make_shared<QPromise<LoadReply>>();
        flight->future = promise->future();
        promise->start();
        // Recorded before the first suspension, so a second call with the same signature that
        // arrives during the load joins this flight instead of reading the files again.
        m_loadInFlight = flight;
        ++m_loadsStarted;
        HomeSearchWorker *worker = m_worker.get();
        // Loads run one after another on the loader thread, so the latest configuration ends last.
        worker->loader.start([worker, promise, config] {
            LoadReply reply;
            try {
                // The entries only refer to the lambda's own copy of config and to the global kind
                // names, both of which outlive the loop. Live channels have vod false, so their
                // names are normalized without title cleaning.
                const struct {
                    const QString &kind;
                    const std::optional<CatalogFile> &path;
                    const QStringList &hidden;
                    bool vod;
                } kinds[] = {{kMovies, config.moviesIndexPath, config.hiddenVodCategoryIds, true},
                    {kSeries, config.seriesIndexPath, config.hiddenSeriesCategoryIds, true},
                    {kLive, config.liveIndexPath, config.hiddenLiveCategoryIds, false}};
                // A kind without an index path gets an empty catalog, which replaces the former
                // one so that its old rows are no longer found.
                for (const auto &kind : kinds) {
                    const QSet<QString> hidden(kind.hidden.cbegin(), kind.hidden.cend());
                    auto catalog = std::make_shared<const _ResidentCatalog>(_loadCatalog(kind.path, hidden, kind.vod));
                    // Each kind replaces its previous catalog as soon as its own load ends.
                    worker->swapIn(kind.kind, std::move(catalog));
                }
            } catch (const std::exception &e) {
                reply.ok = false;
                reply.error = QString::fromUtf8(e.what());
            } catch (...) {
                reply.ok = false;
                reply.error = QStringLiteral("unknown failure");
            }
            // The result has to be added before finish(), which is what wakes the waiters that
            // then call result().
            promise->addResult(reply);
            promise->finish();
        });
    }
    const QFuture<LoadReply> future = flight->future;
    co_await future;
    const LoadReply reply = future.result();
    // Other calls may have run during the wait. Only a flight that is still the recorded one is
    // cleared; a newer load stays in place, and further waiters of the same flight find it already
    // cleared.
    if (m_loadInFlight == flight)
        m_loadInFlight.reset();
    if (!reply.ok) {
        qCWarning(lcHomeSearch).noquote() << "[CATALOG] search index load failed:" << reply.error;
        throw HomeSearchLoadError(QStringLiteral("The search index could not be loaded: ") + reply.error);
    }
    // A load of an older configuration that ends after a newer one must not claim to be current.
    if (!m_loadInFlight || m_loadInFlight->signature == flight->signature)
        m_loadedSignature = flight->signature;
}

namespace {

// Runs `work` on the query thread. An exception there becomes a failed reply: it never ends the
// thread and never leaves the caller waiting.
QCoro::Task<QueryReply> ask(HomeSearchWorker *worker, std::function<void(QueryReply &)> work)
{
    // The parameters are taken by value and the promise is shared, so the queued job owns what it
    // needs independently of the caller's frame.
    auto promise = std::make_shared<QPromise<QueryReply>>();
    QFuture<QueryReply> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        worker->receiver,
        [promise, work] {
            QueryReply reply;
            try {
                work(reply);
            } catch (const std::exception &e) {
                reply.ok = false;
                reply.error = QString::fromUtf8(e.what());
            } catch (...) {
                // No text is available for something that is not a std::exception; ok alone marks
                // the failure.
                reply.ok = false;
            }
            promise->addResult(reply);
            promise->finish();
        },
        Qt::QueuedConnection);
    co_await future;
    co_return future.result();
}

} // namespace

// Searches what is resident now. An unloaded kind, an empty catalog or a query that normalizes to
// nothing gives an empty list, not an error; only a failure on the query thread throws.
QCoro::Task<QList<HomeSearchRow>> HomeSearchService::query(QString kind, QString query, int limit)
{
    HomeSearchWorker *worker = m_worker.get();
    auto asking = ask(worker, [worker, kind, query, limit](QueryReply &reply) {
        // The snapshot stays whole for this query whatever a load swaps in meanwhile.
        const std::shared_ptr<const _ResidentCatalog> catalog = worker->snapshot(kind);
        // The query goes through the same normalize() as names without an "st", so both sides
        // compare in the same form.
        const QString q = normalize(query);
        if (!catalog || catalog->texts.size() == 0 || q.isEmpty())
            return;
        for (const IndexedScore &hit : catalog->texts.search(q, limit))
            reply.rows.append(catalog->rows[hit.index]);
    });
    const QueryReply reply = co_await std::move(asking);
    if (!reply.ok)
        throw HomeSearchLoadError(QStringLiteral("The search worker failed: ") + reply.error);
    co_return reply.rows;
}

// Judges by the movies catalog alone. A failure on the query thread is reported as no language,
// unlike in query(), which throws.
QCoro::Task<std::optional<QString>> HomeSearchService::dominantLabelLanguage(QStringList preferredTags)
{
    HomeSearchWorker *worker = m_worker.get();
    auto asking = ask(worker, [worker, preferredTags](QueryReply &reply) {
        // Holding the shared pointer for the whole call keeps the row list that is passed by raw
        // pointer valid.
        const std::shared_ptr<const _ResidentCatalog> movies = worker->snapshot(kMovies);
        reply.language = _dominantLabelLanguage(movies ? &movies->rows : nullptr, preferredTags);
    });
    const QueryReply reply = co_await std::move(asking);
    co_return reply.ok ? reply.language : std::nullopt;
}

// No value means that the search could not be done (no configuration, or a start, load or query
// that threw); an empty list means that it ran and found nothing. Without a service given, the
// process-wide one is used.
QCoro::Task<std::optional<QList<HomeSearchRow>>> searchTopN(
    std::optional<HomeSearchConfig> config, QString kind, QString query, int limit, HomeSearchService *service)
{
    if (!config)
        co_return std::nullopt;
    try {
        if (!service) {
            auto starting = HomeSearchService::instance();
            service = co_await std::move(starting);
        }
        auto loading = service->ensureLoaded(*config);
        co_await std::move(loading);
        auto searching = service->query(kind, query, limit);
        QList<HomeSearchRow> rows = co_await std::move(searching);
        co_return rows;
    } catch (...) {
        co_return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// Providers

namespace {

// Collects the active profile, its read pass and the hidden lists into a configuration, or gives
// none if the profile is missing or empty.
std::optional<HomeSearchConfig> configFor(Scope &scope)
{
    // The index files on disk may be another catalog generation's (a replaced playlist's, or the
    // new one half written): the gate gives no pass, and no search answers from them.
    const std::optional<QString> profileId = activeProfileIdProvider(scope)->state();
    if (!profileId || profileId->isEmpty())
        return std::nullopt;
    std::optional<CatalogReadPass> pass = catalogReadPassFor(*localStorageProvider(scope), *profileId);
    // Dropping the pass is enough, since buildHomeSearchConfig() gives no configuration without
    // one.
    if (pass && pass->generation() != catalogGenerationProvider(scope)->key())
        pass.reset();
    return buildHomeSearchConfig(pass, hiddenVodCategoryIdsProvider(scope)->state(),
        hiddenSeriesCategoryIdsProvider(scope)->state(), hiddenLiveCategoryIdsProvider(scope)->state());
}

} // namespace

HomeSearchConfigProvider *homeSearchServiceConfigProvider(Scope &scope)
{
    return scopedComputedProvider<HomeSearchConfigProvider>(
        scope, QStringLiteral("homeSearchServiceConfigProvider"), [](Scope &owner) {
            // The computation may run after the scope is destroyed; the QPointer then reads null
            // and the result is no configuration.
            QPointer<Scope> scopePtr(&owner);
            auto *provider = new HomeSearchConfigProvider(
                [scopePtr]() -> QCoro::Task<std::optional<HomeSearchConfig>> {
                    if (!scopePtr)
                        co_return std::nullopt;
                    co_return configFor(*scopePtr);
                },
                &owner);
            // These are the states configFor() reads; a change in one that is not watched would
            // leave an outdated configuration in use.
            provider->watch(activeProfileIdProvider(owner), &ActiveProfileIdNotifier::changed);
            provider->watch(catalogGenerationProvider(owner), &CatalogGenerationNotifier::changed);
            provider->watch(hiddenVodCategoryIdsProvider(owner), &StateNotifier::changed);
            provider->watch(hiddenSeriesCategoryIdsProvider(owner), &StateNotifier::changed);
            provider->watch(hiddenLiveCategoryIdsProvider(owner), &StateNotifier::changed);
            return provider;
        });
}

// Provides the prevailing language of the movie names among the user's preferred ones. It loads
// the index itself if necessary, so it does not depend on an earlier search.
LabelLanguageProvider *catalogLabelLanguageProvider(Scope &scope)
{
    return scopedComputedProvider<LabelLanguageProvider>(
        scope, QStringLiteral("catalogLabelLanguageProvider"), [](Scope &owner) {
            QPointer<Scope> scopePtr(&owner);
            auto *provider = new LabelLanguageProvider(
                [scopePtr]() -> QCoro::Task<std::optional<QString>> {
                    if (!scopePtr)
                        co_return std::nullopt;
                    const QStringList languages
                        = catalogProfilePreferencesProvider(*scopePtr)->state().preferredLanguages;
                    // Leaving here spares the index load when there is no preference to match.
                    if (languages.isEmpty())
                        co_return std::nullopt;
                    // Everything taken from the scope is read before the first co_await;
                    // afterwards only local copies and the service are used, so the scope may go
                    // away meanwhile.
                    const std::optional<HomeSearchConfig> config = configFor(*scopePtr);
                    if (!config)
                        co_return std::nullopt;
                    auto starting = HomeSearchService::instance();
                    HomeSearchService *service = co_await std::move(starting);
                    auto loading = service->ensureLoaded(*config);
                    co_await std::move(loading);
                    auto asking = service->dominantLabelLanguage(languages);
                    co_return co_await std::move(asking);
                },
                &owner);
            provider->watch(catalogProfilePreferencesProvider(owner), &StateNotifier::changed);
            // The configuration is computed directly above, not taken from this provider; watching
            // it is what makes the language follow a changed profile, generation, hidden list or
            // explicit invalidation.
            provider->watch(homeSearchServiceConfigProvider(owner));
            return provider;
        });
}

// Reruns the configuration, which reads the index files' size and time again. If they differ, the
// new signature makes the next ensureLoaded() reload; if not, the resident catalogs stay in use.
void invalidateHomeSearchIndex(Scope &scope)
{
    homeSearchServiceConfigProvider(scope)->refresh();
}

void invalidateHomeSearchIndexForWidget(Scope &scope)
{
    invalidateHomeSearchIndex(scope);
}

} // namespace orvanel
