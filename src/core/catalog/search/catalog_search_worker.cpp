/*
 * Runs fuzzy searches on a separate thread while the calling side tracks what that thread holds. A
 * search resolves its list to an id; filter then has the texts loaded if needed, posts the query
 * and awaits the reply through a promise. The two sides touch each other's state only by queued
 * calls, handled in the order sent, so a query posted after a load finds that load complete.
 * Identities and loads in progress belong to the calling side, the indexes to the worker thread,
 * and each side has its own recency list.
 */
#include "core/catalog/search/catalog_search_worker.h"

#include "core/utils/async.h"
#include "core/utils/memory_release.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <optional>

namespace orvanel {

// The worker thread's side: the catalogs it holds and the messages it handles, one at a time.
class CatalogSearchWorkerSide : public QObject {
public:
    using Reply = std::optional<QList<IndexedScore>>; // none: reload needed

    void loadBegin(int id) { m_pending[id] = std::make_shared<FuzzyIndex>(); }

    void loadChunk(int id, const QStringList &texts)
    {
        auto &pending = m_pending[id];
        if (!pending)
            pending = std::make_shared<FuzzyIndex>();
        // Normalised as they arrive, so that a query never normalises a catalog again.
        pending->reserve(pending->size() + texts.size());
        for (const QString &text : texts)
            pending->appendRaw(text);
    }

    void loadEnd(int id)
    {
        // Until this point query cannot see the partly loaded index. An id with nothing pending
        // gets an empty index, so searching it gives no hits and not a reload.
        std::shared_ptr<FuzzyIndex> texts = m_pending.take(id);
        m_catalogs.insert(
            id, texts ? std::shared_ptr<const FuzzyIndex>(std::move(texts)) : std::make_shared<const FuzzyIndex>());
        touch(id);
    }

    Reply query(int id, const QString &query, double minScore, int limit, int maxTypoCandidates)
    {
        const auto it = m_catalogs.constFind(id);
        if (it == m_catalogs.constEnd())
            return std::nullopt;
        // The snapshot stays whole for this query whatever later messages do.
        const std::shared_ptr<const FuzzyIndex> catalog = it.value();
        touch(id);
        const QString q = _normalizeCached(query);
        // An empty list is an answer, unlike none, so a query of nothing but punctuation does not
        // cause a reload.
        if (q.isEmpty())
            return QList<IndexedScore> {};
        return catalog->search(q, limit, minScore, maxTypoCandidates);
    }

    void forget(int id)
    {
        m_catalogs.remove(id);
        m_lru.removeOne(id);
    }
    QList<int> lru() const { return m_lru; }

private:
    void touch(int id)
    {
        // Removing before appending keeps an id in the list once, newest at the end; with 6 held,
        // a seventh pushes out the one at the front.
        m_lru.removeOne(id);
        m_lru.append(id);
        while (m_lru.size() > kSearchWorkerCatalogs)
            m_catalogs.remove(m_lru.takeFirst());
    }

    QHash<int, std::shared_ptr<const FuzzyIndex>> m_catalogs;
    QHash<int, std::shared_ptr<FuzzyIndex>> m_pending;
    QList<int> m_lru;
};

namespace {

CatalogSearchWorker *g_instance = nullptr;

template<typename Fn> void post(QObject *target, Fn fn)
{
    QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
}

} // namespace

// One load in progress, awaited by those who ask for the same catalog meanwhile. It finishes once
// loadEnd is posted, not once the worker has handled it.
struct CatalogSearchWorker::Load {
    QPromise<void> promise;
    QFuture<void> future;
};

QCoro::Task<CatalogSearchWorker *> CatalogSearchWorker::instance()
{
    // Lives until the process ends; never stopped or restarted.
    if (!g_instance)
        g_instance = new CatalogSearchWorker();
    co_return g_instance;
}

bool CatalogSearchWorker::instanceStarted()
{
    return g_instance != nullptr;
}

CatalogSearchWorker *CatalogSearchWorker::existingInstance()
{
    return g_instance;
}

CatalogSearchWorker::CatalogSearchWorker(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("catalog-search"));
    m_side = new CatalogSearchWorkerSide;
    // The side object has no parent because Qt does not move a child to another thread; the
    // finished signal therefore has to free it.
    m_side->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_side, &QObject::deleteLater);
    m_thread.start();
}

CatalogSearchWorker::~CatalogSearchWorker()
{
    // quit only asks the event loop to end, so wait is needed: m_thread must not be destroyed
    // while a handler still runs.
    m_thread.quit();
    m_thread.wait();
}

int CatalogSearchWorker::catalogIdForKey(
    const void *data, qsizetype size, std::shared_ptr<void> keepAlive, std::function<bool()> unused)
{
    forgetUnused();
    // The address can identify a list because keepAlive stops that memory from being freed and
    // reused for another one.
    for (auto it = m_identities.cbegin(); it != m_identities.cend(); ++it) {
        if (it.value().data == data && it.value().size == size)
            return it.key();
    }
    const int id = m_nextCatalogId++;
    m_identities.insert(id, Identity {data, size, std::move(keepAlive), std::move(unused)});
    return id;
}

void CatalogSearchWorker::forgetUnused()
{
    // A catalog still loading is spared, since _buildAndLoad marks its id as loaded when it ends.
    QList<int> unused;
    for (auto it = m_identities.cbegin(); it != m_identities.cend(); ++it) {
        if (it.value().unused && it.value().unused() && !m_loading.contains(it.key()))
            unused.append(it.key());
    }
    // A separate pass, because forget removes from the map walked above. It leaves m_lru alone, so
    // the id is taken out here.
    for (const int id : std::as_const(unused)) {
        m_lru.removeOne(id);
        forget(id);
    }
}

void CatalogSearchWorker::_touch(int catalogId)
{
    m_lru.removeOne(catalogId);
    m_lru.append(catalogId);
    while (m_lru.size() > kSearchWorkerCatalogs)
        forget(m_lru.takeFirst());
}

void CatalogSearchWorker::forget(int catalogId)
{
    m_loaded.remove(catalogId);
    // A list searched again after its eviction gets a new id (and is loaded again). Its copy
    // may be the list's last owner: a medium catalog takes the UI thread long to free.
    freeOffTheUiThread(m_identities.take(catalogId).keepAlive);
    // The worker's copy of the texts goes with it.
    _forgetOnWorker(catalogId);
}

QCoro::Task<> CatalogSearchWorker::_ensureLoaded(int catalogId, qsizetype count, TextAt textAt)
{
    if (m_loaded.contains(catalogId)) {
        _touch(catalogId);
        co_return;
    }
    if (const auto it = m_loading.constFind(catalogId); it != m_loading.constEnd()) {
        // Copied before suspending, as the map entry is removed before the load finishes.
        const QFuture<void> shared = it.value()->future;
        co_await shared;
        co_return;
    }
    auto load = std::make_shared<Load>();
    load->future = load->promise.future();
    load->promise.start();
    // Registered before the build starts, so a caller that runs during one of its yields joins
    // this load and does not send the texts twice.
    m_loading.insert(catalogId, load);
    auto building = _buildAndLoad(catalogId, count, std::move(textAt), load);
    co_await std::move(building);
}

QCoro::Task<> CatalogSearchWorker::_buildAndLoad(
    int catalogId, qsizetype count, TextAt textAt, std::shared_ptr<Load> load)
{
    CatalogSearchWorkerSide *side = m_side;
    m_log.append(QStringLiteral("begin %1").arg(catalogId));
    post(side, [side, catalogId] { side->loadBegin(catalogId); });
    QStringList chunk;
    chunk.reserve(kSearchWorkerChunk);
    // A list of 7,000 texts goes out as chunks of 3,000, 3,000 and 1,000; one of exactly 6,000
    // leaves nothing for the step after the loop.
    for (qsizetype i = 0; i < count; ++i) {
        chunk.append(textAt(i));
        if (chunk.size() == kSearchWorkerChunk) {
            m_log.append(QStringLiteral("chunk %1 %2").arg(catalogId).arg(chunk.size()));
            post(side, [side, catalogId, texts = std::move(chunk)] { side->loadChunk(catalogId, texts); });
            chunk = QStringList();
            chunk.reserve(kSearchWorkerChunk);
            co_await yieldToEventLoop();
        }
    }
    if (!chunk.isEmpty()) {
        m_log.append(QStringLiteral("chunk %1 %2").arg(catalogId).arg(chunk.size()));
        post(side, [side, catalogId, texts = std::move(chunk)] { side->loadChunk(catalogId, texts); });
    }
    m_log.append(QStringLiteral("end %1").arg(catalogId));
    post(side, [side, catalogId] { side->loadEnd(catalogId); });
    // The bookkeeping is settled before finish, so waiters resume with the id loaded and no longer
    // loading.
    m_loaded.insert(catalogId);
    _touch(catalogId);
    m_loading.remove(catalogId);
    load->promise.finish();
}

QCoro::Task<QList<IndexedScore>> CatalogSearchWorker::filter(
    int catalogId, qsizetype count, TextAt textAt, int limit, QString query)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto loaded = _ensureLoaded(catalogId, count, textAt);
        co_await std::move(loaded);
        // QPromise can only be moved; sharing it keeps the closure copyable and the promise alive
        // until the worker answers.
        auto reply = std::make_shared<QPromise<CatalogSearchWorkerSide::Reply>>();
        QFuture<CatalogSearchWorkerSide::Reply> answer = reply->future();
        reply->start();
        m_log.append(QStringLiteral("query %1").arg(catalogId));
        CatalogSearchWorkerSide *side = m_side;
        post(side, [side, reply, catalogId, query, limit] {
            reply->addResult(side->query(catalogId, query, kFuzzyMinScore, limit, kFuzzyTypoBudget));
            reply->finish();
        });
        const CatalogSearchWorkerSide::Reply result = co_await answer;
        if (result)
            co_return *result;
        // The worker no longer holds it: load it again, once.
        m_loaded.remove(catalogId);
        m_lru.removeOne(catalogId);
    }
    co_return QList<IndexedScore> {};
}

QCoro::Task<QList<int>> CatalogSearchWorker::workerLru()
{
    // Asked through the same queue, so the list reflects the messages posted before this call.
    auto reply = std::make_shared<QPromise<QList<int>>>();
    QFuture<QList<int>> answer = reply->future();
    reply->start();
    CatalogSearchWorkerSide *side = m_side;
    post(side, [side, reply] {
        reply->addResult(side->lru());
        reply->finish();
    });
    co_return co_await answer;
}

void CatalogSearchWorker::_forgetOnWorker(int catalogId)
{
    // The calling side's m_loaded and m_lru stay as they are, so after a lone call the next filter
    // skips loading, gets none and reloads.
    CatalogSearchWorkerSide *side = m_side;
    post(side, [side, catalogId] { side->forget(catalogId); });
}

void CatalogSearchWorker::_runOnWorker(std::function<void()> fn)
{
    post(m_side, std::move(fn));
}

} // namespace orvanel
