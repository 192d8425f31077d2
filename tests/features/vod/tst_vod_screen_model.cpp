// The Movies screen's state without a window: the cold landing, the hidden-category cleanup,
// the way to a playlist, loading while the catalog arrives, the return to Discovery after a
// playlist change, blank queries, the routing of searches (home search worker, catalog search
// worker from 2000 movies, the memoizer below), restarts only on changed inputs, and Retry
// after a failure of the catalog view the list awaited.

#include "catalog_view_fixture.h"
#include "test_gate.h"

#include "catalog_fixture_files.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/search_query_state.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/offline/offline_downloads.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/search/home_search_service.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/vod/vod_catalog_providers.h"
#include "features/vod/vod_screen_model.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

Category category(const QString &id)
{
    Category c;
    c.categoryId = id;
    c.categoryName = QStringLiteral("Category ") + id;
    return c;
}

QByteArray indexRow(std::int64_t id, const QString &name)
{
    json::Writer w;
    w.startObject().key("stream_id").value(static_cast<int>(id)).key("name").value(name);
    w.key("st").value(normalize(name)).key("category_id").value(QStringLiteral("1")).endObject();
    return w.data();
}

// A raw view that fails, without retries of its own, while `healthy` is false.
QCoro::Task<QList<Movie>> rawRun(std::shared_ptr<bool> healthy, QList<Movie> movies)
{
    if (!*healthy)
        throw AppException(QStringLiteral("panel unreachable"));
    co_return movies;
}

void installFailingRawView(Scope &scope, QList<Movie> movies, std::shared_ptr<bool> healthy)
{
    auto *provider = new MovieListProvider([healthy, movies](ViewRun) { return rawRun(healthy, movies); }, &scope);
    provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
    scope.override(catalog_view_keys::vodMoviesCatalogRaw, provider);
}

QCoro::Task<QSet<QString>> heldRefresh(TestGate *gate)
{
    co_await TestGate::wait(gate);
    co_return QSet<QString> {};
}

// The scope's refresh engine, its download held until `gate` opens.
PlaylistBackgroundRefreshNotifier *installHeldRefresh(Scope &scope, TestGate &gate)
{
    PlaylistRefreshDependencies deps;
    deps.refreshXtream = [&gate](XtreamRefreshInputs) { return heldRefresh(&gate); };
    deps.reportError = [](std::exception_ptr, const QString &) {};
    auto *engine = new PlaylistBackgroundRefreshNotifier(scope, std::move(deps), &scope);
    scope.override(kPlaylistBackgroundRefreshKey, engine);
    return engine;
}

struct Screen {
    CatalogViewFixture fx;
    FakeClock clock;
    FakeFrameClock frames;
    std::unique_ptr<VodServices> services;
    std::unique_ptr<VodScreenModel> model;

    bool open()
    {
        if (!fx.open())
            return false;
        debouncedCatalogSearchQueryProvider(fx.scope(), clock);
        return true;
    }
    void start(bool withPlaylist = true)
    {
        if (withPlaylist)
            credentialProvider(fx.scope())
                ->set(Credential::fromXtreamInput(
                    QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("secret")));
        services = std::make_unique<VodServices>(fx.scope());
        model = std::make_unique<VodScreenModel>();
        model->setFrameClock(&frames);
        model->setServices(services.get());
    }
    void type(const QString &text)
    {
        appSearchQueryProvider(fx.scope())->set(text);
        clock.advance(DebouncedCatalogSearchQueryNotifier::kDebounce);
    }
    void saveCategories(const QStringList &ids)
    {
        QList<Category> categories;
        for (const QString &id : ids)
            categories.append(category(id));
        QVERIFY(runTask(fx.cache().saveCachedVodCategories(categories, kViewProfile)).ok());
    }
    bool waitForCategories()
    {
        fx.valueOf(vodCategoriesProvider(fx.scope()));
        CatalogViewFixture::settle();
        return true;
    }
    QList<std::int64_t> gridIds() const { return movieIds(model->grid()->movies()); }
};

} // namespace

class TestVodScreenModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coldLanding_data()
    {
        QTest::addColumn<QString>("stage"); // "closed", "another profile's" (raw ready) or the stage's name
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("landsOn"); // empty: stays in Discovery

        QTest::addRow("raw ready: first visible category") << "rawReady" << QStringList {"a"} << "b";
        QTest::addRow("downloading: first category") << "downloading" << QStringList {} << "a";
        QTest::addRow("canonical ready: no landing") << "canonicalReady" << QStringList {} << "";
        QTest::addRow("closed window: no landing") << "closed" << QStringList {} << "";
        QTest::addRow("another profile's load: no landing") << "another profile's" << QStringList {} << "";
        QTest::addRow("every category hidden: no landing") << "rawReady" << QStringList {"a", "b"} << "";
    }
    void coldLanding()
    {
        QFETCH(QString, stage);
        QFETCH(QStringList, hidden);
        QFETCH(QString, landsOn);

        Screen s;
        QVERIFY(s.open());
        s.saveCategories({QStringLiteral("a"), QStringLiteral("b")});
        s.fx.hide(CategoryKind::vod, hidden);
        if (stage == QLatin1String("another profile's")) {
            s.fx.openColdWindow(QStringLiteral("p2"));
            s.fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::rawReady);
        } else if (stage != QLatin1String("closed")) {
            s.fx.openColdWindow();
            if (stage == QLatin1String("rawReady") || stage == QLatin1String("canonicalReady"))
                s.fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::rawReady);
            if (stage == QLatin1String("canonicalReady"))
                s.fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::canonicalReady);
        }
        s.start();
        QVERIFY(s.waitForCategories());
        QCOMPARE(s.model->mode(), VodScreenMode::discovery); // only after the frame
        s.frames.frame();
        if (landsOn.isEmpty()) {
            QCOMPARE(s.model->mode(), VodScreenMode::discovery);
            QVERIFY(!s.model->selection());
            return;
        }
        QCOMPARE(s.model->mode(), VodScreenMode::catalog);
        QCOMPARE(s.model->selection(), std::optional(landsOn));

        // Back to Discovery by hand: the landing does not come again.
        s.model->selectDiscovery();
        s.fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::rawReady);
        invalidateVodCatalogProviders(s.fx.scope());
        QVERIFY(s.waitForCategories());
        s.frames.frame();
        QCOMPARE(s.model->mode(), VodScreenMode::discovery);
        QVERIFY(!s.model->selection());
    }

    void hiddenCategoryCleanup_data()
    {
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QStringList>("hide");
        QTest::addColumn<bool>("backToDiscovery");

        QTest::addRow("the selected category") << "a" << QStringList {"a"} << true;
        QTest::addRow("another category") << "a" << QStringList {"b"} << false;
        QTest::addRow("favourites selected") << vod_pill::favorites << QStringList {"a"} << false;
        QTest::addRow("downloads selected") << vod_pill::downloaded << QStringList {"a", "b"} << false;
    }
    void hiddenCategoryCleanup()
    {
        QFETCH(QString, pill);
        QFETCH(QStringList, hide);
        QFETCH(bool, backToDiscovery);

        Screen s;
        QVERIFY(s.open());
        s.saveCategories({QStringLiteral("a"), QStringLiteral("b")});
        s.start();
        QVERIFY(s.waitForCategories());
        s.model->selectPill(pill);
        s.fx.hide(CategoryKind::vod, hide);
        QCOMPARE(s.model->mode(), VodScreenMode::catalog); // one frame later
        s.frames.frame();
        QCOMPARE(s.model->mode(), backToDiscovery ? VodScreenMode::discovery : VodScreenMode::catalog);
        QCOMPARE(s.model->selection(), backToDiscovery ? std::nullopt : std::optional(pill));
        // The pills row lists only the visible categories.
        QStringList pills;
        for (const QVariant &entry : s.model->categoryPills())
            pills.append(entry.toMap().value(QStringLiteral("id")).toString());
        QStringList expected {QStringLiteral("a"), QStringLiteral("b")};
        for (const QString &id : hide)
            expected.removeAll(id);
        QCOMPARE(pills, expected);
    }

    // Without a playlist the body says so, in either mode and with a query; attaching one
    // brings the discovery rails, and a pill its movies.
    void noPlaylistComesFirst()
    {
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        s.fx.writeItems(catalog_kind::movies, distinctMovies(4));
        s.start(false);
        QCOMPARE(s.model->bodyState(), QStringLiteral("noPlaylist"));
        s.type(QStringLiteral("a"));
        QCOMPARE(s.model->bodyState(), QStringLiteral("noPlaylist"));
        s.type(QString());
        credentialProvider(s.fx.scope())->set(Credential::m3uList(QStringLiteral("http://127.0.0.1:9/list.m3u")));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("discovery"));
        s.type(QStringLiteral("Film"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.gridIds().size(), 4);
    }

    // Downloaded films play from their files: their pill lists them without a playlist, while
    // every other pill still asks for one.
    void downloadsNeedNoPlaylist()
    {
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        s.fx.scope().override(QStringLiteral("offlineDownloadsProvider"), new OfflineDownloadsNotifier());
        OfflineDownloadRecord record;
        record.contentKind = QStringLiteral("vod");
        record.streamId = 7;
        record.status = QStringLiteral("completed");
        record.localPath = QStringLiteral("/m/7.mp4");
        record.title = QStringLiteral("Kept");
        offlineDownloadsProvider(s.fx.scope())->setState({record});
        s.start(false);
        QCOMPARE(s.model->bodyState(), QStringLiteral("noPlaylist"));
        s.model->selectPill(vod_pill::downloaded);
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.gridIds(), (QList<std::int64_t> {7}));
        s.model->selectPill(vod_pill::favorites);
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("noPlaylist"));
    }

    // An empty list while a refresh runs is still loading, not "No movies found"; once the
    // run is over the empty grid is the answer. A query's empty result is one at any time.
    // (Discovery without a query shows its rails, whatever the list.)
    void emptyWhileTheCatalogArrives_data()
    {
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("state");
        QTest::addRow("refresh running") << true << QStringLiteral(" ") << QStringLiteral("discovery");
        QTest::addRow("nothing arriving") << false << QStringLiteral("Film") << QStringLiteral("grid");
        QTest::addRow("query during a refresh") << true << QStringLiteral("zzzz") << QStringLiteral("grid");
    }
    void emptyWhileTheCatalogArrives()
    {
        QFETCH(bool, refreshing);
        QFETCH(QString, query);
        QFETCH(QString, state);
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        s.fx.writeItems(catalog_kind::movies, QList<Movie> {});
        TestGate hold;
        PlaylistBackgroundRefreshNotifier *engine = installHeldRefresh(s.fx.scope(), hold);
        s.start();
        if (refreshing) {
            runDetached(engine->start(true, Millis(0)), QStringLiteral("test refresh"));
            QVERIFY(engine->isRefreshing());
        }
        s.type(query);
        QTRY_COMPARE(s.model->bodyState(), state);
        QCOMPARE(s.gridIds().size(), 0);
        if (!refreshing)
            return;
        hold.open();
        QTRY_VERIFY(!engine->isRefreshing());
        QTRY_COMPARE(s.model->bodyState(), state);
    }

    // After a playlist change the selected category may no longer exist, or the selection
    // was cleared: a frame later the screen is back in Discovery instead of an empty grid.
    void vanishedSelectionReturnsToDiscovery_data()
    {
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QStringList>("newCategories");
        QTest::addColumn<bool>("clearSelection");
        QTest::addColumn<bool>("backToDiscovery");
        QTest::addRow("category gone") << "a" << QStringList {"x", "y"} << false << true;
        QTest::addRow("category kept") << "a" << QStringList {"a", "x"} << false << false;
        QTest::addRow("selection cleared") << "a" << QStringList {"a", "b"} << true << true;
        QTest::addRow("favourites stay") << vod_pill::favorites << QStringList {"x"} << false << false;
    }
    void vanishedSelectionReturnsToDiscovery()
    {
        QFETCH(QString, pill);
        QFETCH(QStringList, newCategories);
        QFETCH(bool, clearSelection);
        QFETCH(bool, backToDiscovery);
        Screen s;
        QVERIFY(s.open());
        s.saveCategories({QStringLiteral("a"), QStringLiteral("b")});
        s.start();
        QVERIFY(s.waitForCategories());
        s.model->selectPill(pill);
        s.frames.frame();
        QCOMPARE(s.model->mode(), VodScreenMode::catalog);
        QCOMPARE(s.model->selection(), std::optional(pill));

        s.saveCategories(newCategories);
        vodCategoriesProvider(s.fx.scope())->refresh();
        QVERIFY(s.waitForCategories());
        if (clearSelection)
            selectedVodCategoryProvider(s.fx.scope())->set(std::nullopt);
        QCOMPARE(s.model->mode(), VodScreenMode::catalog); // only after the frame
        s.frames.frame();
        QCOMPARE(s.model->mode(), backToDiscovery ? VodScreenMode::discovery : VodScreenMode::catalog);
        if (backToDiscovery)
            QVERIFY(!s.model->selection());
        else
            QCOMPARE(s.model->selection(), std::optional(pill));
    }

    // One film filed three times in a category under the providers' prefixes: with grouping on
    // the pill shows one card for the three (the best copy, its sources behind it); with the
    // raw sources shown, every copy.
    void categoryGroupsPrefixedCopies_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<int>("cards");
        QTest::addRow("grouping on") << false << 2;
        QTest::addRow("raw sources shown") << true << 4;
    }
    void categoryGroupsPrefixedCopies()
    {
        QFETCH(bool, raw);
        QFETCH(int, cards);
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(raw);
        s.fx.writeItems(catalog_kind::movies,
            QList<Movie> {movieIn(1, QStringLiteral("CA: Lac Nordique 2024")),
                movieIn(2, QStringLiteral("[FR] Lac Nordique (2024)")),
                movieIn(3, QStringLiteral("FR: Lac Nordique (2024)")), movieIn(4, distinctTitle(7))});
        s.start();
        s.model->selectPill(QStringLiteral("1"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        const QList<std::int64_t> ids = s.gridIds();
        QCOMPARE(ids.size(), cards);
        QVERIFY(ids.first() >= 1 && ids.first() <= 3);
        QCOMPARE(ids.last(), 4);
    }

    void blankQueryCountsAsEmpty_data()
    {
        QTest::addColumn<bool>("catalog");
        QTest::addRow("discovery stays") << false;
        QTest::addRow("catalog shows the whole pill") << true;
    }
    void blankQueryCountsAsEmpty()
    {
        QFETCH(bool, catalog);
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        s.fx.writeItems(catalog_kind::movies, distinctMovies(5));
        s.start();
        if (catalog)
            s.model->selectPill(QStringLiteral("1"));
        s.type(QStringLiteral("    "));
        QCOMPARE(s.model->showCatalog(), catalog);
        QTRY_COMPARE(s.model->bodyState(), catalog ? QStringLiteral("grid") : QStringLiteral("discovery"));
        QCOMPARE(s.gridIds(), catalog ? (QList<std::int64_t> {1, 2, 3, 4, 5}) : QList<std::int64_t> {});
    }

    // With no pill and a search index, the home search worker answers and no list is loaded.
    void noPillSearchGoesToTheIndex()
    {
        Screen s;
        QVERIFY(s.open());
        CatalogViewFixture::writeFile(
            CatalogFixtureFiles::of(s.fx.store(), kViewProfile).searchIndexPath(catalog_kind::movies),
            {indexRow(7, QStringLiteral("The Quiet Harbour")), indexRow(8, QStringLiteral("Winter Garden"))});
        HomeSearchService homeSearch;
        s.start();
        s.services->homeSearch = &homeSearch;
        QTRY_VERIFY(homeSearchServiceConfigProvider(s.fx.scope())->hasValue());
        s.type(QStringLiteral("quiet harbor"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.gridIds(), QList<std::int64_t> {7});
        QVERIFY(!s.fx.scope().contains(vod_provider_keys::vodStreams));
        QVERIFY(s.model->showCatalog());
        QVERIFY(!s.model->isCatalogMode()); // the query never changes the mode
    }

    void categorySearchRouting_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("worker");
        QTest::addRow("1999 movies: memoizer during the build") << 1999 << false;
        QTest::addRow("2000 movies: catalog search worker") << 2000 << true;
    }
    void categorySearchRouting()
    {
        QFETCH(int, count);
        QFETCH(bool, worker);

        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        QList<Movie> movies = distinctMovies(count);
        movies.append(movieIn(90000, QStringLiteral("Quiet Harbour"), QStringLiteral("2"))); // other category
        s.fx.writeItems(catalog_kind::movies, movies);
        CatalogSearchWorker searchWorker;
        s.start();
        s.services->searchWorker = &searchWorker;
        s.model->selectPill(QStringLiteral("1"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.model->grid()->count(), count);

        const QString title = distinctTitle(count - 1);
        s.type(title);
        // Below 2000 the filtering ends during the rebuild; the worker answers when it can.
        if (!worker)
            QCOMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QVERIFY(!s.gridIds().isEmpty());
        QCOMPARE(s.gridIds().first(), std::int64_t(count));
        QCOMPARE(searchWorker.messageLog().filter(QStringLiteral("query")).size(), worker ? 1 : 0);

        // Only the selected category is searched.
        s.type(QStringLiteral("Quiet Harbour"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QVERIFY(!s.gridIds().contains(90000));
    }

    void searchRestartsOnlyWhenItsInputsChange()
    {
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        s.fx.writeItems(catalog_kind::movies, distinctMovies(2000));
        s.saveCategories({QStringLiteral("1"), QStringLiteral("9")});
        CatalogSearchWorker searchWorker;
        s.start();
        s.services->searchWorker = &searchWorker;
        s.model->selectPill(QStringLiteral("1"));
        s.type(distinctTitle(10));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.model->searchRuns(), 1);

        // Rebuilds for other reasons keep the finished search.
        s.model->selectPill(QStringLiteral("1"));
        invalidateHomeSearchIndex(s.fx.scope());
        invalidateProvider(s.fx.scope(), vod_provider_keys::vodCategories);
        CatalogViewFixture::settle();
        QCOMPARE(s.model->searchRuns(), 1);
        QCOMPARE(s.model->bodyState(), QStringLiteral("grid"));

        s.type(distinctTitle(11));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.model->searchRuns(), 2);
        s.fx.setShowRaw(true); // unchanged preferences
        CatalogViewFixture::settle();
        QCOMPARE(s.model->searchRuns(), 2);
    }

    // Retry asks the failed catalog view again; asking only the list would hand back its error.
    void retryReloadsTheFailedUpstream_data()
    {
        QTest::addColumn<QString>("pill");
        QTest::addRow("category without shard") << "1";
        QTest::addRow("no pill (selected view)") << "";
    }
    // No pill: Discovery shows its rails, so the list is the one a query filters.
    void retryReloadsTheFailedUpstream()
    {
        QFETCH(QString, pill);
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        auto healthy = std::make_shared<bool>(false);
        installFailingRawView(s.fx.scope(), distinctMovies(3), healthy);
        s.start();
        if (!pill.isEmpty())
            s.model->selectPill(pill);
        else
            s.type(QStringLiteral("Film"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("error"));
        *healthy = true; // the panel answers again

        // The list alone, asked again, only meets the cached failure.
        invalidateProvider(s.fx.scope(), vod_provider_keys::vodStreams);
        invalidateProvider(s.fx.scope(), vod_provider_keys::allVodStreams);
        CatalogViewFixture::settle();
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("error"));

        s.model->retry();
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.gridIds(), (QList<std::int64_t> {1, 2, 3}));
    }
};

QTEST_MAIN(TestVodScreenModel)
#include "tst_vod_screen_model.moc"
