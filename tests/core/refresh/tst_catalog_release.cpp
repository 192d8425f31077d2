// Catalog lists are freed once nothing shows them, and off the UI thread: the search worker
// keeps no list that every screen and provider let go of, and a switch of the open profile
// lets go of the closed profile's lists at once.

#include "catalog_read_pass.h"
#include "catalog_view_fixture.h"
#include "test_gate.h"

#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/memory_release.h"
#include "core/utils/signal_wait.h"

#include <QtTest>

#include <atomic>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// An entry that counts its live copies and the copies that died on the UI thread.
struct Counted {
    static inline std::atomic<int> alive = 0;
    static inline std::atomic<int> diedOnUiThread = 0;
    QString name;
    explicit Counted(QString text) : name(std::move(text)) { ++alive; }
    Counted(const Counted &other) : name(other.name) { ++alive; }
    Counted &operator=(const Counted &) = default;
    ~Counted()
    {
        --alive;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++diedOnUiThread;
    }
};

QList<Counted> countedList(int count)
{
    QList<Counted> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(Counted(QStringLiteral("Channel %1").arg(i)));
    return out;
}

QList<StreamItem> manyChannels(int count, int firstId = 1)
{
    QList<StreamItem> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(channelIn(firstId + i, QStringLiteral("Channel %1").arg(firstId + i)));
    return out;
}

template<typename T> QCoro::Task<int> searchCount(QString query, QList<T> items, CatalogSearchWorker *worker)
{
    auto search = fuzzyFilterAsyncForLargeCatalog(
        query, std::move(items), [](const T &item) { return item.name; }, 50, worker);
    const QList<SearchResult<T>> results = co_await std::move(search);
    co_return static_cast<int>(results.size());
}

// Keeps every slot of the catalog gate busy until `release`, so gated reads wait meanwhile.
class GateHold {
public:
    GateHold()
    {
        m_release.setSingleShot(true);
        for (int i = 0; i < catalogIsolateGate().maxConcurrency(); ++i)
            runDetached(holdSlot(&m_release), QStringLiteral("test_hold"));
    }
    ~GateHold() { release(); }
    void release() { m_release.start(0); }

private:
    static QCoro::Task<int> waitForRelease(QTimer *release)
    {
        SignalWait fired = nextSignal(release, &QTimer::timeout);
        co_await fired;
        co_return 0;
    }
    static QCoro::Task<> holdSlot(QTimer *release)
    {
        auto held
            = catalogIsolateGate().run<int>([release] { return waitForRelease(release); }, QStringLiteral("test_hold"));
        co_await std::move(held);
    }

    QTimer m_release;
};

} // namespace

class CatalogReleaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchWorkerLetsGoOfListsNobodyHolds()
    {
        CatalogSearchWorker worker;
        {
            QList<Counted> shown = countedList(3'000);
            auto first = runTask(searchCount(QStringLiteral("Channel 12"), shown, &worker));
            QVERIFY(first.ok());
            QVERIFY(*first.value > 0);
            QCOMPARE(worker.lru().size(), 1);

            // A list still shown stays loaded.
            worker.forgetUnused();
            QCOMPARE(worker.lru().size(), 1);
            QCOMPARE(Counted::alive.load(), 3'000);
        }
        // The screen let go: only the worker holds the list, until it forgets it.
        QCOMPARE(Counted::alive.load(), 3'000);
        Counted::diedOnUiThread = 0;
        worker.forgetUnused();
        QTRY_COMPARE(Counted::alive.load(), 0);
        // A medium catalog takes the UI thread long to free.
        QCOMPARE(Counted::diedOnUiThread.load(), 0);
        QVERIFY(worker.lru().isEmpty());
        auto held = runTask(worker.workerLru());
        QVERIFY(held.ok());
        QVERIFY(held.value->isEmpty());

        // A new list is searched as usual.
        auto again = runTask(searchCount(QStringLiteral("Channel 7"), manyChannels(2'500, 10'000), &worker));
        QVERIFY(again.ok());
        QVERIFY(*again.value > 0);
    }

    // Values handed over are freed on a catalog thread, also when that thread is done before
    // the call's own statement ends (a loaded machine); what follows runs on the UI thread once
    // they are gone.
    void freeOffTheUiThreadFreesFirstThenCallsBack()
    {
        auto values = std::make_shared<QList<Counted>>(countedList(2'000));
        Counted::diedOnUiThread = 0;
        bool calledBack = false;
        const auto afterwards = [&calledBack] {
            QCOMPARE(Counted::alive.load(), 0);
            QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
            calledBack = true;
        };
        (freeOffTheUiThread(std::move(values), afterwards), catalogThreadPool().waitForDone());
        QTRY_VERIFY(calledBack);
        QCOMPARE(Counted::diedOnUiThread.load(), 0);
    }

    void profileSwitchFreesTheOldProfilesLists()
    {
        CatalogViewFixture fixture;
        QVERIFY(fixture.open(QStringLiteral("p1")));
        fixture.writeItems(catalog_kind::live, manyChannels(3'000), false, QStringLiteral("p1"));
        fixture.writeItems(catalog_kind::live, manyChannels(2'000, 50'000), false, QStringLiteral("p2"));
        FakeClock clock;
        releaseCatalogListsOnProfileSwitch(fixture.scope(), clock);

        LiveListProvider *live = liveStreamsCatalogRawProvider(fixture.scope());
        QCOMPARE(fixture.valueOf(live).size(), 3'000);
        // The search of the Live screen went through the process's worker, which keeps a copy;
        // a screen is slow to let go of its own.
        QList<StreamItem> screenCopy = *live->value();
        auto searched = runTask(searchCount(QStringLiteral("Channel 5"), screenCopy, nullptr));
        QVERIFY(searched.ok());
        CatalogSearchWorker *worker = CatalogSearchWorker::existingInstance();
        QVERIFY(worker);
        QCOMPARE(worker->lru().size(), 1);

        activeProfileIdProvider(fixture.scope())->activate(QStringLiteral("p2"), fixture.storage());
        const QList<StreamItem> next = fixture.valueOf(live);
        QCOMPARE(next.size(), 2'000);
        QCOMPARE(next.first().streamId, 50'000);
        CatalogViewFixture::settle();
        // The provider moved on; the worker's copy of p1's channels goes once the screens had
        // their time.
        QCOMPARE(worker->lru().size(), 1);
        screenCopy = {};
        clock.advance(Millis(15'000));
        QVERIFY(worker->lru().isEmpty());
    }

    // While the next profile's catalog is still read, the closed profile's list is held by
    // nothing: the view shows loading, not the old channels, and no list is kept twice.
    void profileSwitchLetsGoOfTheClosedListBeforeTheNextArrives()
    {
        CatalogViewFixture fixture;
        QVERIFY(fixture.open(QStringLiteral("p1")));
        fixture.writeItems(catalog_kind::live, manyChannels(3'000), false, QStringLiteral("p1"));
        fixture.writeItems(catalog_kind::live, manyChannels(2'000, 50'000), false, QStringLiteral("p2"));
        FakeClock clock;
        releaseCatalogListsOnProfileSwitch(fixture.scope(), clock);

        LiveListProvider *live = liveStreamsCatalogRawProvider(fixture.scope());
        QList<StreamItem> shown = fixture.valueOf(live);
        QCOMPARE(shown.size(), 3'000);
        // Read while the gate is held, checked once the read ended (the fixture must outlive it).
        bool loading = false;
        bool holdsValue = true;
        bool failed = true;
        bool onlyTheTestHoldsTheOldList = false;
        {
            GateHold hold;
            activeProfileIdProvider(fixture.scope())->activate(QStringLiteral("p2"), fixture.storage());
            CatalogViewFixture::settle();
            loading = live->isLoading();
            holdsValue = live->hasValue();
            failed = live->hasError();
            onlyTheTestHoldsTheOldList = shown.isDetached();
        }
        const QList<StreamItem> next = fixture.valueOf(live);
        QVERIFY(loading);
        QVERIFY(!holdsValue);
        QVERIFY(!failed);
        QVERIFY(onlyTheTestHoldsTheOldList);
        QCOMPARE(next.size(), 2'000);
        QCOMPARE(next.first().streamId, 50'000);
    }

    // The rails made from the catalog (here a view that reads the profile's catalog its own way,
    // as the discovery rails do, and one made from the Live list) are started over by a switch:
    // while they read the next profile's, they show loading, never a card of the closed one.
    void profileSwitchLetsGoOfWhatWasMadeFromTheClosedCatalog()
    {
        CatalogViewFixture fixture;
        QVERIFY(fixture.open(QStringLiteral("p1")));
        fixture.writeItems(catalog_kind::live, manyChannels(3), false, QStringLiteral("p1"));
        fixture.writeItems(catalog_kind::live, manyChannels(2, 50), false, QStringLiteral("p2"));
        FakeClock clock;
        releaseCatalogListsOnProfileSwitch(fixture.scope(), clock);
        Scope &scope = fixture.scope();
        TestGate slowRead;
        auto *rail = scopedView<QString>(scope, QStringLiteral("test.rail"), [&scope, &slowRead](ViewRun run) {
            return [](Scope *scope, TestGate *slowRead, ViewRun run) -> QCoro::Task<QString> {
                ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
                run.watch(profile, &ActiveProfileIdNotifier::changed);
                const QString id = profile->state().value_or(QString());
                if (id == u"p2")
                    co_await TestGate::wait(slowRead);
                co_return id;
            }(&scope, &slowRead, run);
        });
        auto *firstChannel = scopedView<qint64>(scope, QStringLiteral("test.firstChannel"), [&scope](ViewRun run) {
            return [](Scope *scope, ViewRun run) -> QCoro::Task<qint64> {
                auto list = watchProviderValue(run, liveStreamsCatalogRawProvider(*scope));
                const QList<StreamItem> channels = co_await std::move(list);
                co_return channels.isEmpty() ? 0 : channels.first().streamId;
            }(&scope, run);
        });
        QCOMPARE(fixture.valueOf(rail), QStringLiteral("p1"));
        QCOMPARE(fixture.valueOf(firstChannel), 1);

        bool railLoading = false;
        bool railHoldsValue = true;
        bool channelHoldsValue = true;
        {
            GateHold hold;
            activeProfileIdProvider(scope)->activate(QStringLiteral("p2"), fixture.storage());
            CatalogViewFixture::settle();
            railLoading = rail->isLoading();
            railHoldsValue = rail->hasValue();
            channelHoldsValue = firstChannel->hasValue() && firstChannel->isLoading();
        }
        slowRead.open();
        QVERIFY(railLoading);
        QVERIFY(!railHoldsValue);
        QVERIFY(!channelHoldsValue);
        QCOMPARE(fixture.valueOf(rail), QStringLiteral("p2"));
        QCOMPARE(fixture.valueOf(firstChannel), 50);
    }

    // Without a switch, a list that every screen let go (a refresh replaced it) leaves the
    // search worker within the sweep's 3 minutes, even when nothing is searched again.
    void unusedListsLeaveTheWorkerWithoutASwitch()
    {
        CatalogViewFixture fixture;
        QVERIFY(fixture.open(QStringLiteral("p1")));
        FakeClock clock;
        releaseCatalogListsOnProfileSwitch(fixture.scope(), clock);
        QList<StreamItem> shown = manyChannels(2'500, 70'000);
        auto searched = runTask(searchCount(QStringLiteral("Channel 7"), shown, nullptr));
        QVERIFY(searched.ok());
        CatalogSearchWorker *worker = CatalogSearchWorker::existingInstance();
        QVERIFY(worker && !worker->lru().isEmpty());
        const int id = worker->lru().constLast();

        clock.advance(Millis(180'000));
        QVERIFY(worker->lru().contains(id)); // still shown
        shown = {};
        // A round trip to the worker: its side of the load has ended.
        QVERIFY(runTask(worker->workerLru()).ok());
        CatalogViewFixture::settle();
        clock.advance(Millis(179'000));
        QVERIFY(worker->lru().contains(id));
        clock.advance(Millis(1'000));
        QVERIFY(!worker->lru().contains(id));
    }

    // The box cache answers its last decoded lists again from memory, and the movie view keeps
    // the last filtered one: after a switch to a profile served from its own files, nothing
    // would ever replace the closed profile's copies there.
    void profileSwitchForgetsTheClosedProfilesDecodedLists()
    {
        CatalogViewFixture fixture;
        QVERIFY(fixture.open(QStringLiteral("p1")));
        QVERIFY(runTask(fixture.cache().saveCachedVodMovies(distinctMovies(1'500), QStringLiteral("p1"))).ok());
        fixture.writeItems(catalog_kind::movies, distinctMovies(800, 40'000), false, QStringLiteral("p2"));
        FakeClock clock;
        releaseCatalogListsOnProfileSwitch(fixture.scope(), clock);

        MovieListProvider *movies = vodMoviesCatalogRawProvider(fixture.scope());
        const QList<Movie> shown = fixture.valueOf(movies);
        QCOMPARE(shown.size(), 1'500);
        auto cached = runTask(fixture.cache().getCachedVodMovies(*testReadPass(fixture.cache(), QStringLiteral("p1"))));
        QVERIFY(cached.ok());
        const QList<Movie> decoded = std::move(*cached.value);
        cached.value.reset();
        QVERIFY(fixture.cache()._memoKeys().join(u',').contains(u"p1|"));

        activeProfileIdProvider(fixture.scope())->activate(QStringLiteral("p2"), fixture.storage());
        CatalogViewFixture::settle();
        const QList<Movie> next = fixture.valueOf(movies);
        QCOMPARE(next.size(), 800);
        QCOMPARE(next.first().streamId, 40'000);
        CatalogViewFixture::settle();
        // Only this test still holds p1's lists.
        QVERIFY(shown.isDetached());
        QVERIFY(decoded.isDetached());
        QVERIFY(!fixture.cache()._memoKeys().join(u',').contains(u"p1|"));

        // Back to p1: its lists are read again.
        activeProfileIdProvider(fixture.scope())->activate(QStringLiteral("p1"), fixture.storage());
        CatalogViewFixture::settle();
        QCOMPARE(movieIds(fixture.valueOf(movies)), movieIds(shown));
    }
};

QTEST_MAIN(CatalogReleaseTest)
#include "tst_catalog_release.moc"
