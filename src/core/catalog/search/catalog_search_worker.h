#pragma once

// Fuzzy search of large catalogs (2,000 items or more) on one long-lived worker thread, so
// that a keystroke never stalls the UI. A catalog's texts cross to the worker once, in chunks
// of 3,000 with a turn of the UI event loop after each; afterwards only the query and the
// (index, score) answers cross. Both sides keep the 6 most recently used catalogs and apply the
// same eviction rule; when they still disagree, the worker answers "reload needed" and the UI
// sends the catalog again, once per search.
//
// A catalog id stands for one list: the identity map holds a copy of the list's (immutable,
// implicitly shared) data for as long as the id is in use, so an id always names the same
// content, and every index the worker answers is checked against that list before use.

#include "core/catalog/search/fuzzy_search.h"
#include "core/utils/text.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

inline constexpr int kLargeCatalogThreshold = 2000;
inline constexpr int kSearchWorkerChunk = 3000;
inline constexpr int kSearchWorkerCatalogs = 6;

class CatalogSearchWorkerSide;

class CatalogSearchWorker : public QObject {
    Q_OBJECT

public:
    // The one worker of the process, started at the first call.
    static QCoro::Task<CatalogSearchWorker *> instance();
    static bool instanceStarted();
    // The worker of the process when it was started, else null.
    static CatalogSearchWorker *existingInstance();

    // A worker of its own (tests); its thread stops when it is destroyed.
    explicit CatalogSearchWorker(QObject *parent = nullptr);
    ~CatalogSearchWorker() override;

    using TextAt = std::function<QString(qsizetype)>;

    // (index, score) of the fuzzy filter over the catalog's texts, best first. Loads the
    // catalog first unless the worker holds it; concurrent callers share one load.
    QCoro::Task<QList<IndexedScore>> filter(int catalogId, qsizetype count, TextAt textAt, int limit, QString query);

    // The id of a list: the same shared data gets the same id while the id is in use; a list
    // seen for the first time gets the next id.
    template<typename T> int _catalogIdFor(const QList<T> &items)
    {
        auto held = std::make_shared<QList<T>>(items);
        // Unused once the held copy is the list's only owner: every screen and provider let go.
        std::function<bool()> unused = [weak = std::weak_ptr<QList<T>>(held)] {
            const std::shared_ptr<QList<T>> list = weak.lock();
            return !list || list->isDetached();
        };
        return catalogIdForKey(items.constData(), items.size(), std::move(held), std::move(unused));
    }

    // What the UI side sent, in order: "begin 3", "chunk 3 3000", "end 3", "query 3" (tests).
    const QStringList &messageLog() const { return m_log; }
    void clearMessageLog() { m_log.clear(); }
    // Forgets (on both sides) every catalog whose list only this worker still holds, so a list
    // no screen or provider keeps is freed with its search texts.
    void forgetUnused();
    // The ids the UI side believes loaded, least recently used first.
    const QList<int> &lru() const { return m_lru; }
    // The ids the worker holds, least recently used first.
    QCoro::Task<QList<int>> workerLru();
    // Drops a catalog on the worker side only, as if the two sides had drifted apart (tests).
    void _forgetOnWorker(int catalogId);
    // Runs `fn` on the worker thread after the messages sent before it (tests: a blocking `fn`
    // holds every later message back).
    void _runOnWorker(std::function<void()> fn);

private:
    struct Load;

    int catalogIdForKey(
        const void *data, qsizetype size, std::shared_ptr<void> keepAlive, std::function<bool()> unused);

    QCoro::Task<> _ensureLoaded(int catalogId, qsizetype count, TextAt textAt);
    QCoro::Task<> _buildAndLoad(int catalogId, qsizetype count, TextAt textAt, std::shared_ptr<Load> load);
    void _touch(int catalogId);
    void forget(int catalogId);

    QThread m_thread;
    CatalogSearchWorkerSide *m_side = nullptr;
    QSet<int> m_loaded;
    QList<int> m_lru;
    QHash<int, std::shared_ptr<Load>> m_loading;
    struct Identity {
        const void *data;
        qsizetype size;
        std::shared_ptr<void> keepAlive;
        std::function<bool()> unused;
    };
    QHash<int, Identity> m_identities;
    int m_nextCatalogId = 1;
    QStringList m_log;
};

// Fewer than 2,000 items: `fuzzyFilter` here; otherwise on the worker (`worker`, or the one of
// the process). An empty or blank query, or an empty list, gives no results.
template<typename T, typename TextFn>
QCoro::Task<QList<SearchResult<T>>> fuzzyFilterAsyncForLargeCatalog(
    QString query, QList<T> items, TextFn textOf, int limit, CatalogSearchWorker *worker = nullptr)
{
    const QString trimmed = trimUnicode(query);
    if (trimmed.isEmpty() || items.isEmpty())
        co_return QList<SearchResult<T>> {};
    if (items.size() < kLargeCatalogThreshold)
        co_return fuzzyFilter(query, items, textOf, limit);
    if (!worker) {
        auto started = CatalogSearchWorker::instance();
        worker = co_await std::move(started);
    }
    const int id = worker->_catalogIdFor(items);
    // Named, not temporaries of the co_await operand: g++ 12 can destroy those twice.
    CatalogSearchWorker::TextAt textAt = [items, textOf](qsizetype i) -> QString { return textOf(items[i]); };
    auto search = worker->filter(id, items.size(), std::move(textAt), limit, trimmed);
    const QList<IndexedScore> hits = co_await std::move(search);
    QList<SearchResult<T>> results;
    results.reserve(hits.size());
    for (const IndexedScore &hit : hits) {
        if (hit.index >= 0 && hit.index < items.size())
            results.append(SearchResult<T> {items[hit.index], hit.score});
    }
    co_return results;
}

} // namespace orvanel
