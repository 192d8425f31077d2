/*
 * Checks that fuzzy searches over large lists go to a worker, and which messages that takes. Most
 * tests create their own CatalogSearchWorker, run fuzzyFilterAsyncForLargeCatalog() to completion
 * through await(), and then read messageLog(), where loading shows as begin, chunk and end lines
 * and a search as a query line with the catalog's id. Ids start at 1 for a fresh worker and grow
 * with new catalogs, so the expected logs depend on the order of the searches. Only the first and
 * last tests involve the shared instance, and the first needs it not yet started.
 */
#include "core/catalog/search/catalog_search_worker.h"

#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;

namespace {

// Numbers run from 0 to n - 1, so 7500 titles end at "Show 7499". Each call builds a separate
// list, which the worker treats as a separate catalog even when the texts are equal.
QStringList makeTitles(int n, const QString &stem)
{
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1 %2").arg(stem).arg(i);
    return out;
}

// The searches take a function that returns an item's text; here the items are already strings.
QString same(const QString &s)
{
    return s;
}

// Blocks until the task has finished and unwraps its value. QVERIFY cannot be used in a function
// that returns a value, so a failed or timed-out task ends the whole test program through
// qFatal().
template<typename T> T await(QCoro::Task<T> task)
{
    auto result = runTask(std::move(task), 20000);
    if (!result.ok())
        qFatal("task failed: %s", qPrintable(result.errorText()));
    return std::move(*result.value);
}

// Matches by prefix, so "begin" counts the loads of all catalogs, whatever their id.
int count(const QStringList &log, const QString &prefix)
{
    int n = 0;
    for (const QString &line : log)
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

} // namespace

class CatalogSearchWorkerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Has to stay the first test: Qt Test runs slots in declaration order, and instanceIsShared()
    // starts the shared worker. The 5000 items are well above the threshold, so only the blank
    // query can be what keeps the worker from starting. The second search checks the same for an
    // empty list.
    void blankQueryStartsNothing()
    {
        const QStringList items = makeTitles(5000, "Film");
        QVERIFY(await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("   "), items, same, 600)).isEmpty());
        QVERIFY(!CatalogSearchWorker::instanceStarted());
        QVERIFY(await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("film"), QStringList {}, same, 600)).isEmpty());
        QVERIFY(!CatalogSearchWorker::instanceStarted());
    }

    // The limit lies between 1999 and 2000 items. Below it the search runs locally and the
    // worker's log stays empty; from 2000 on the first message is the start of a load.
    void thresholdDecidesWhereTheSearchRuns()
    {
        CatalogSearchWorker worker;
        const QStringList small = makeTitles(1999, "Film");
        const auto local = await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("film 12"), small, same, 5, &worker));
        QCOMPARE(local.size(), 5);
        QVERIFY(worker.messageLog().isEmpty());

        const QStringList large = makeTitles(2000, "Film");
        const auto remote = await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("film 12"), large, same, 5, &worker));
        QCOMPARE(worker.messageLog().first(), QStringLiteral("begin 1"));
        // The worker answers exactly what the filter computes here.
        const auto expected = fuzzyFilter(QStringLiteral("film 12"), large, same, 5);
        // Sizes are compared first because the loop indexes both lists; a failed QCOMPARE leaves
        // the function before that.
        QCOMPARE(remote.size(), expected.size());
        for (int i = 0; i < remote.size(); ++i) {
            QCOMPARE(remote[i].item, expected[i].item);
            QCOMPARE(remote[i].score, expected[i].score);
        }
    }

    void loadsInChunks()
    {
        CatalogSearchWorker worker;
        const QStringList items = makeTitles(7500, "Show");
        const auto results
            = await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("show 7499"), items, same, 3, &worker));
        // 7500 titles are sent as 3000 + 3000 + 1500, and the query follows only after the end
        // message.
        QCOMPARE(worker.messageLog(),
            (QStringList {"begin 1", "chunk 1 3000", "chunk 1 3000", "chunk 1 1500", "end 1", "query 1"}));
        QCOMPARE(results.first().item, QStringLiteral("Show 7499"));
        QCOMPARE(results.first().score, 1.0);

        // Loaded once: the next query sends only the query.
        worker.clearMessageLog();
        await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("show 1"), items, same, 3, &worker));
        QCOMPARE(worker.messageLog(), QStringList {"query 1"});
    }

    void concurrentSearchesShareOneLoad()
    {
        CatalogSearchWorker worker;
        const QStringList items = makeTitles(9000, "Serie");
        // QCoro tasks start running when they are created, so a and b are both under way before
        // the first co_await. The lambda captures by reference and is a coroutine, so it must be a
        // named object that outlives the task; a temporary would leave the captures dangling.
        auto both = [&]() -> QCoro::Task<int> {
            auto a = fuzzyFilterAsyncForLargeCatalog(QStringLiteral("serie 1"), items, same, 10, &worker);
            auto b = fuzzyFilterAsyncForLargeCatalog(QStringLiteral("serie 2"), items, same, 10, &worker);
            const auto ra = co_await std::move(a);
            const auto rb = co_await std::move(b);
            co_return int(ra.size() + rb.size());
        };
        QCOMPARE(await(both()), 20);
        // The second search arrives while the list is still loading and must join that load
        // instead of sending the list again.
        QCOMPARE(count(worker.messageLog(), "begin"), 1);
        QCOMPARE(count(worker.messageLog(), "query"), 2);
    }

    void sevenCatalogsEvictTheFirst()
    {
        CatalogSearchWorker worker;
        QList<QStringList> lists;
        for (int c = 0; c < 7; ++c)
            lists << makeTitles(2000, QStringLiteral("Cat%1 title").arg(c));
        for (int c = 0; c < 7; ++c)
            QCOMPARE(
                await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("title 5"), lists[c], same, 1, &worker)).size(),
                1);
        // Six catalogs are kept, least recently used first. The seventh load pushed out id 1,
        // which was lists[0].
        QCOMPARE(worker.lru(), (QList<int> {2, 3, 4, 5, 6, 7}));
        // The worker keeps its own list, which has to be asked for asynchronously. Both sides must
        // agree on what was evicted.
        QCOMPARE(await(worker.workerLru()), (QList<int> {2, 3, 4, 5, 6, 7}));

        worker.clearMessageLog();
        const auto again
            = await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("cat0 title 5"), lists[0], same, 1, &worker));
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().item, QStringLiteral("Cat0 title 5"));
        QCOMPARE(count(worker.messageLog(), "begin"), 1); // sent again, under a new id
        // The reload received id 8 and in turn evicted id 2, by now the oldest.
        QCOMPARE(worker.lru(), (QList<int> {3, 4, 5, 6, 7, 8}));
    }

    void reloadWhenTheWorkerDroppedACatalog()
    {
        CatalogSearchWorker worker;
        const QStringList items = makeTitles(2500, "Doc");
        await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("doc 1"), items, same, 1, &worker));
        // Drops the catalog on the worker's side only, so the calling side still believes that id
        // 1 is loaded.
        worker._forgetOnWorker(1);
        worker.clearMessageLog();
        const auto results
            = await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("doc 2499"), items, same, 1, &worker));
        QCOMPARE(results.size(), 1);
        // The first query finds nothing to search, which triggers a full reload under the same id
        // and a second query. An evicted catalog, by contrast, comes back under a new id.
        QCOMPARE(worker.messageLog(), (QStringList {"query 1", "begin 1", "chunk 1 2500", "end 1", "query 1"}));
    }

    void newListObjectIsANewCatalog()
    {
        CatalogSearchWorker worker;
        QStringList items = makeTitles(2000, "Clip");
        await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("clip"), items, same, 1, &worker));
        // A comparison by content would find the first catalog again and leave the count at one.
        const QStringList copy = makeTitles(2000, "Clip"); // same items, new list
        await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("clip"), copy, same, 1, &worker));
        QCOMPARE(count(worker.messageLog(), "begin"), 2);

        // Changing the list in place gives a new catalog; the old id keeps its old texts.
        items[0] = QStringLiteral("Brand new");
        const auto changed
            = await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("brand new"), items, same, 1, &worker));
        QCOMPARE(count(worker.messageLog(), "begin"), 3);
        QCOMPARE(changed.first().item, QStringLiteral("Brand new"));
    }

    void answersWhileAnotherCatalogLoads()
    {
        CatalogSearchWorker worker;
        const QStringList small = makeTitles(2000, "Quick");
        // Loads the small list beforehand as id 1, so that its next search needs just a query
        // message. The big list then becomes id 2.
        await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("quick 1"), small, same, 1, &worker));
        const QStringList big = makeTitles(30000, "Slow");
        worker.clearMessageLog();
        auto both = [&]() -> QCoro::Task<bool> {
            // Started first, so that the load of 30000 titles is already in progress when the
            // quick search is issued.
            auto slow = fuzzyFilterAsyncForLargeCatalog(QStringLiteral("slow 1"), big, same, 1, &worker);
            auto quick = fuzzyFilterAsyncForLargeCatalog(QStringLiteral("quick 2"), small, same, 1, &worker);
            const auto q = co_await std::move(quick);
            const auto s = co_await std::move(slow);
            co_return q.size() == 1 && s.size() == 1;
        };
        QVERIFY(await(both()));
        const QStringList &log = worker.messageLog();
        // The quick query went out between the chunks of the big load.
        QVERIFY(log.indexOf(QStringLiteral("query 1")) < log.indexOf(QStringLiteral("end 2")));
    }

    void instanceIsShared()
    {
        CatalogSearchWorker *a = await(CatalogSearchWorker::instance());
        CatalogSearchWorker *b = await(CatalogSearchWorker::instance());
        QVERIFY(a && a == b);
        // No worker is passed, so the shared one serves the search. The temporary title list lives
        // until the end of the full expression, by which time await() has returned.
        const auto results
            = await(fuzzyFilterAsyncForLargeCatalog(QStringLiteral("film 3"), makeTitles(2000, "Film"), same, 2));
        QCOMPARE(results.size(), 2);
    }
};

QTEST_GUILESS_MAIN(CatalogSearchWorkerTest)
#include "tst_catalog_search_worker.moc"
