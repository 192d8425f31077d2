// The home page without a window: which face it shows, the rails' delays on the fake clock
// (and no timer left by a rail removed early), and the warm-up of the search worker 5 s after
// the first frame (nothing without an index file, nothing when the page went first).

#include "catalog_view_fixture.h"

#include "catalog_fixture_files.h"
#include "core/catalog/search/search_query_state.h"
#include "core/models/credential_notifier.h"
#include "core/search/home_search_service.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "features/home/home_screen_model.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// Drives the home page model and its deferred rails through HomeServices, with a fake clock and a
// fake frame clock in place of real time. init() builds a new fixture, clocks and services for
// each data row; a test then changes providers in the fixture's scope and reads the model back.
// Time moves in two ways: clock->advance() runs the delays, while settle() gives the event loop
// real time for queued work. Models and rails are locals of the tests, so they are gone before
// cleanup() drops the services they point to.
class HomeScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<FakeFrameClock> frames;
    std::unique_ptr<HomeServices> services;

    Scope &scope() { return fixture->scope(); }

    // The model gets a plain pointer to the shared services, so a test puts its own dialog
    // callback or search service in there before calling this.
    std::unique_ptr<HomeScreenModel> makeScreen()
    {
        auto model = std::make_unique<HomeScreenModel>();
        model->setServices(services.get());
        return model;
    }
    // Advances the whole debounce after each text, so a test that types "ab" and then an empty
    // text lets the first one settle before the second arrives.
    void type(const QString &text)
    {
        appSearchQueryProvider(scope())->set(text);
        clock->advance(DebouncedCatalogSearchQueryNotifier::kDebounce);
    }
    // The QFile closes when it leaves scope, so the row is written out before the caller builds
    // its screen. A failed QVERIFY returns from this helper only; the test body goes on.
    void writeSearchIndex()
    {
        QFile file(CatalogFixtureFiles::of(fixture->store(), kViewProfile).searchIndexPath(catalog_kind::movies));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"stream_id":1,"name":"Alpha","st":"alpha","category_id":"1"})"
                   "\n");
    }
    // Runs the frames and the 5 s of the warm-up.
    void runWarmup()
    {
        frames->frame(); // the first frame
        CatalogViewFixture::settle(20);
        frames->frame(); // the end of the frame the warm-up waits for
        CatalogViewFixture::settle(20);
        // Comes after both frames because the delay counts from the end of the first one. The fake
        // clock jumps over it, and the settle and frame that follow let the load it triggers get
        // going.
        clock->advance(kHomeWarmupDelay);
        CatalogViewFixture::settle(50);
        frames->frame();
        CatalogViewFixture::settle(50);
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
        clock = std::make_unique<FakeClock>();
        frames = std::make_unique<FakeFrameClock>();
        // Hands the fake clock to the debounced query before a screen reads it; type() depends on
        // this, since it advances that clock and waits no real time.
        debouncedCatalogSearchQueryProvider(scope(), *clock);
        services = std::make_unique<HomeServices>(scope());
        services->clock = clock.get();
        services->frameClock = frames.get();
    }
    // Services go first because they were built on the fixture's scope. The clocks stay until the
    // next init() replaces them, so they outlive the scope whose debounced query was given the
    // clock.
    void cleanup()
    {
        services.reset();
        fixture.reset();
    }

    // The search view shows for an open session or for text. Blanks count as text and come back
    // untrimmed, and a text typed and then cleared with the session closed leads back to the home
    // face.
    void faces_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("searchView");
        QTest::addColumn<QString>("query");
        QTest::addRow("session open, no text") << true << QStringList {} << true << QString();
        QTest::addRow("blank text") << false << QStringList {"   "} << true << QStringLiteral("   ");
        QTest::addRow("text") << false << QStringList {"ab"} << true << QStringLiteral("ab");
        QTest::addRow("cleared while closed") << false << QStringList {"ab", ""} << false << QString();
        QTest::addRow("nothing") << false << QStringList {} << false << QString();
    }
    void faces()
    {
        QFETCH(bool, session);
        QFETCH(QStringList, typed);
        QFETCH(bool, searchView);
        QFETCH(QString, query);
        auto screen = makeScreen();
        QVERIFY(!screen->isSearchView());
        searchSessionActiveProvider(scope())->set(session);
        for (const QString &text : std::as_const(typed))
            type(text);
        QCOMPARE(screen->isSearchView(), searchView);
        QCOMPARE(screen->query(), query);
    }

    // Without a playlist the page offers the playlist dialog, as the catalog tabs do.
    void withoutAPlaylist()
    {
        int dialogs = 0;
        services->openPlaylistDialog = [&dialogs](QQuickItem *) { ++dialogs; };
        credentialProvider(scope())->set(std::nullopt);
        auto screen = makeScreen();
        QVERIFY(!screen->hasPlaylist());
        screen->openPlaylistDialog();
        QCOMPARE(dialogs, 1);
        // The spy starts after the playlist was taken away, so its count of 1 stands for the
        // playlist coming back and nothing else.
        QSignalSpy changed(screen.get(), &HomeScreenModel::hasPlaylistChanged);
        credentialProvider(scope())->set(
            Credential::fromXtreamInput(QStringLiteral("http://panel.test"), QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(screen->hasPlaylist());
        QCOMPARE(changed.count(), 1);
    }

    // The empty text is set directly and the clock stays still: if clearing waited for the
    // debounce as typing does, the last check would still see the search view.
    void clearingReturnsAtOnce()
    {
        auto screen = makeScreen();
        type(QStringLiteral("ab"));
        QVERIFY(screen->isSearchView());
        appSearchQueryProvider(scope())->set(QString());
        QVERIFY(!screen->isSearchView());
    }

    void deferredRails_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addRow("trending series") << 120;
        QTest::addRow("continue watching") << 240;
        QTest::addRow("because you watched") << 360;
        QTest::addRow("genre rails") << 480;
    }
    // Checks the exact edge of each delay. For 120 the clock goes to 119, where the rail is not
    // ready, then 1 ms further, where it is, with one signal and no timer left.
    void deferredRails()
    {
        QFETCH(int, delay);
        HomeDeferredRail rail;
        rail.setDelay(delay);
        rail.setServices(services.get());
        QSignalSpy ready(&rail, &HomeDeferredRail::readyChanged);
        clock->advance(Millis(delay - 1));
        QVERIFY(!rail.isReady());
        clock->advance(Millis(1));
        QVERIFY(rail.isReady());
        QCOMPARE(ready.count(), 1);
        QVERIFY(!rail.timerRunning());
        // A later change of settings starts nothing again.
        rail.setDelay(delay + 100);
        clock->advance(Millis(1000));
        QCOMPARE(ready.count(), 1);
    }

    void railRemovedEarlyLeavesNoTimer()
    {
        // Compared against a starting count, since the scope or the services may already have
        // timers on this clock.
        const int before = clock->pendingTimers();
        {
            HomeDeferredRail rail;
            rail.setDelay(120);
            rail.setServices(services.get());
            QCOMPARE(clock->pendingTimers(), before + 1);
            clock->advance(Millis(60));
        }
        // The rail died at 60 of its 120 ms. The count shows its timer went with it, and the next
        // advance passes the old deadline, where a leftover callback would reach a destroyed rail.
        QCOMPARE(clock->pendingTimers(), before);
        clock->advance(Millis(200));
    }

    void warmup_data()
    {
        QTest::addColumn<bool>("indexFile");
        QTest::addColumn<bool>("leaveEarly");
        QTest::addColumn<int>("loads");
        QTest::addRow("index file") << true << false << 1;
        QTest::addRow("no index file") << false << false << 0;
        QTest::addRow("page left within 5 s") << true << true << 0;
    }
    void warmup()
    {
        QFETCH(bool, indexFile);
        QFETCH(bool, leaveEarly);
        QFETCH(int, loads);
        if (indexFile)
            writeSearchIndex();
        // Declared before the screen, so it is destroyed after it and the model does not outlive
        // the service it loads through.
        HomeSearchService search;
        services->homeSearch = &search;
        auto screen = makeScreen();
        if (leaveEarly) {
            frames->frame();
            CatalogViewFixture::settle(20);
            frames->frame();
            CatalogViewFixture::settle(20);
            // 4 s into the wait the warm-up has started but loaded nothing. The screen goes, and 2
            // s more take the clock to 6 s, past the moment the load would have begun.
            clock->advance(Millis(4000));
            QVERIFY(screen->warmupStarted());
            screen.reset();
            clock->advance(Millis(2000));
            CatalogViewFixture::settle(50);
        } else {
            runWarmup();
            QVERIFY(screen->warmupStarted());
        }
        // An expected 0 matches at once, before a late load could show. The settle and second
        // compare catch such a load, and also a second one where 1 is expected.
        QTRY_COMPARE(search.loadsStarted(), loads);
        CatalogViewFixture::settle(100);
        QCOMPARE(search.loadsStarted(), loads);
    }
};

QTEST_MAIN(HomeScreenTest)
#include "tst_home_screen.moc"
