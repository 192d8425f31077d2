// The Series screen's state without a window: the cold landing, the hidden-category cleanup,
// Catalog mode without a pill, the routing of searches (home search worker, catalog search
// worker from 2000 series, the memoizer below), the worker's order, restarts only on changed
// inputs, Retry after an upstream failure; the grid's columns; and the tile's cover and
// download values.

#include "catalog_view_fixture.h"
#include "log_capture.h"

#include "catalog_fixture_files.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/search_query_state.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/search/home_search_service.h"
#include "core/series/series_providers.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "features/series/series_screen_model.h"
#include "shared/widgets/series/series_tile_state.h"

#include <QSemaphore>

#include <memory>
#include <utility>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The downloads notifier once its own first read of the stored records is done (it starts on the
// next turn of the loop and says nothing when it finds none), so a state the test sets is not
// replaced by that read.
OfflineDownloadsNotifier *settledDownloads(Scope &scope)
{
    OfflineDownloadsNotifier *downloads = offlineDownloadsProvider(scope);
    QTest::qWait(300);
    return downloads;
}

Category category(const QString &id)
{
    Category c;
    c.categoryId = id;
    c.categoryName = QStringLiteral("Category ") + id;
    return c;
}

QList<Series> distinctSeries(int count, std::int64_t firstId = 1)
{
    QList<Series> out;
    for (int i = 0; i < count; ++i)
        out.append(seriesIn(firstId + i, distinctTitle(i)));
    return out;
}

QByteArray indexRow(std::int64_t id, const QString &name)
{
    json::Writer w;
    w.startObject().key("series_id").value(static_cast<int>(id)).key("name").value(name);
    w.key("st").value(normalize(name)).key("category_id").value(QStringLiteral("1")).endObject();
    return w.data();
}

// A raw view that fails, without retries of its own, while `healthy` is false.
QCoro::Task<QList<Series>> rawRun(std::shared_ptr<bool> healthy, QList<Series> series)
{
    if (!*healthy)
        throw AppException(QStringLiteral("panel unreachable"));
    co_return series;
}

// Holds the search worker's thread from `hold()` until `release()` (or its own end, which comes
// before the worker's): every message sent meanwhile waits, so the screen waits for its answer.
class WorkerHold {
public:
    explicit WorkerHold(CatalogSearchWorker &worker) : m_worker(worker) { }
    ~WorkerHold() { release(); }
    void hold()
    {
        m_held = true;
        m_worker._runOnWorker([gate = m_gate] { gate->acquire(); });
    }
    void release()
    {
        if (std::exchange(m_held, false))
            m_gate->release();
    }

private:
    CatalogSearchWorker &m_worker;
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_held = false;
};

void installFailingRawView(Scope &scope, QList<Series> series, std::shared_ptr<bool> healthy)
{
    auto *provider = new SeriesListProvider([healthy, series](ViewRun) { return rawRun(healthy, series); }, &scope);
    provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
    scope.override(catalog_view_keys::vodSeriesCatalogRaw, provider);
}

struct Screen {
    CatalogViewFixture fx;
    FakeClock clock;
    FakeFrameClock frames;
    std::unique_ptr<SeriesServices> services;
    std::unique_ptr<SeriesScreenModel> model;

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
        services = std::make_unique<SeriesServices>(fx.scope());
        model = std::make_unique<SeriesScreenModel>();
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
        QVERIFY(runTask(fx.cache().saveCachedSeriesCategories(categories, kViewProfile)).ok());
    }
    bool waitForCategories()
    {
        fx.valueOf(seriesCategoriesProvider(fx.scope()));
        CatalogViewFixture::settle();
        return true;
    }
    QList<std::int64_t> gridIds() const { return seriesIds(model->grid()->series()); }
};

// Covers and dialog of a tile, counted.
struct FakeCovers {
    std::optional<QString> initial;
    std::optional<QString> provider;
    std::optional<QString> official;
    std::optional<QString> variant;
    int providerCalls = 0;
    int officialCalls = 0;
    int variantCalls = 0;

    static QCoro::Task<std::optional<QString>> answer(std::optional<QString> url) { co_return url; }
    void install(SeriesServices &services)
    {
        services.initialCoverFor = [this](const Series &) { return initial; };
        services.providerCoverFor = [this](Series) {
            ++providerCalls;
            return answer(provider);
        };
        services.officialCoverFor = [this](Series) {
            ++officialCalls;
            return answer(official);
        };
        services.variantCoverFor = [this](Series) {
            ++variantCalls;
            return answer(variant);
        };
    }
};

OfflineDownloadRecord episode(
    std::int64_t id, std::int64_t seriesId, const QString &status, double progress = 0, const QString &poster = {})
{
    OfflineDownloadRecord record;
    record.contentKind = QStringLiteral("series_episode");
    record.streamId = id;
    record.seriesId = seriesId;
    record.status = status;
    record.progress = progress;
    if (status == QLatin1String("completed"))
        record.localPath = QStringLiteral("/downloads/%1.mp4").arg(id);
    if (!poster.isEmpty())
        record.posterLocalPath = poster;
    return record;
}

const QString kTmdbCover = QStringLiteral("https://image.tmdb.org/t/p/w500/abc.jpg");

} // namespace

class TestSeriesScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coldLanding_data()
    {
        QTest::addColumn<QString>("stage"); // "closed" or the stage's name
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("landsOn"); // empty: stays on Discovery

        QTest::addRow("raw ready: first visible category") << "rawReady" << QStringList {"a"} << "b";
        QTest::addRow("downloading: first category") << "downloading" << QStringList {} << "a";
        QTest::addRow("canonical ready: no landing") << "canonicalReady" << QStringList {} << "";
        QTest::addRow("closed window: no landing") << "closed" << QStringList {} << "";
    }
    void coldLanding()
    {
        QFETCH(QString, stage);
        QFETCH(QStringList, hidden);
        QFETCH(QString, landsOn);

        Screen s;
        QVERIFY(s.open());
        s.saveCategories({QStringLiteral("a"), QStringLiteral("b")});
        s.fx.hide(CategoryKind::series, hidden);
        if (stage != QLatin1String("closed")) {
            s.fx.openColdWindow();
            if (stage == QLatin1String("rawReady") || stage == QLatin1String("canonicalReady"))
                s.fx.coldWindow()->mark(catalog_kind::series, ColdCatalogStage::rawReady);
            if (stage == QLatin1String("canonicalReady"))
                s.fx.coldWindow()->mark(catalog_kind::series, ColdCatalogStage::canonicalReady);
        }
        s.start();
        QVERIFY(s.waitForCategories());
        QCOMPARE(s.model->mode(), SeriesScreenMode::discovery); // only after the frame
        s.frames.frame();
        if (landsOn.isEmpty()) {
            QCOMPARE(s.model->mode(), SeriesScreenMode::discovery);
            QVERIFY(!s.model->selection());
            return;
        }
        QCOMPARE(s.model->mode(), SeriesScreenMode::catalog);
        QCOMPARE(s.model->selection(), std::optional(landsOn));

        // Back to Discovery by hand while the load goes on: it stays there.
        s.model->_setMode();
        invalidateProvider(s.fx.scope(), series_provider_keys::seriesCategories);
        QVERIFY(s.waitForCategories());
        s.frames.frame();
        QCOMPARE(s.model->mode(), SeriesScreenMode::discovery);
        QVERIFY(!s.model->selection());
    }

    void hiddenCategoryCleanup_data()
    {
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QStringList>("hide");
        QTest::addColumn<bool>("backToDiscovery");

        QTest::addRow("the selected category") << "a" << QStringList {"a"} << true;
        QTest::addRow("another category") << "a" << QStringList {"b"} << false;
        QTest::addRow("favourites are never left") << series_pill::favorites << QStringList {"a"} << false;
        QTest::addRow("downloads are never left") << series_pill::downloaded << QStringList {"a", "b"} << false;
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
        s.model->_selectCatalogCategory(pill);
        s.fx.hide(CategoryKind::series, hide);
        QCOMPARE(s.model->mode(), SeriesScreenMode::catalog); // one frame later
        s.frames.frame();
        QCOMPARE(s.model->mode(), backToDiscovery ? SeriesScreenMode::discovery : SeriesScreenMode::catalog);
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

    // A selection reset by another screen: Catalog mode shows the whole catalogue, no pill lit.
    void catalogModeWithoutSelection()
    {
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        s.fx.writeItems(catalog_kind::series, distinctSeries(4));
        s.saveCategories({QStringLiteral("1")});
        s.start();
        QVERIFY(s.waitForCategories());
        s.model->_selectCatalogCategory(QStringLiteral("1"));
        selectedSeriesCategoryProvider(s.fx.scope())->set(std::nullopt);
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QVERIFY(s.model->isCatalogMode());
        QCOMPARE(s.gridIds(), (QList<std::int64_t> {1, 2, 3, 4}));
        QVERIFY(!s.model->favoritesSelected() && !s.model->downloadsSelected());
        QVERIFY(!s.model->categoryPills().first().toMap().value(QStringLiteral("selected")).toBool());
    }

    // Without a playlist the body says so, in either mode and with a query; attaching one
    // brings the discovery rails, and a query its series.
    void noPlaylistComesFirst()
    {
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        s.fx.writeItems(catalog_kind::series, distinctSeries(4));
        s.start(false);
        QCOMPARE(s.model->bodyState(), QStringLiteral("noPlaylist"));
        s.model->_selectCatalogCategory(QStringLiteral("1"));
        QCOMPARE(s.model->bodyState(), QStringLiteral("noPlaylist"));
        s.model->_setMode();
        s.type(QStringLiteral("a"));
        QCOMPARE(s.model->bodyState(), QStringLiteral("noPlaylist"));
        s.type(QString());
        credentialProvider(s.fx.scope())->set(Credential::m3uList(QStringLiteral("http://127.0.0.1:9/list.m3u")));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("discovery"));
        s.type(QStringLiteral("Film"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.gridIds().size(), 4);
    }

    // Downloaded episodes play from their files: the downloads pill lists their series without
    // a playlist, while every other pill still asks for one.
    void downloadsNeedNoPlaylist()
    {
        Screen s;
        QVERIFY(s.open());
        OfflineDownloadRecord record;
        record.contentKind = QStringLiteral("series_episode");
        record.streamId = 901;
        record.seriesId = 7;
        record.status = QStringLiteral("completed");
        record.localPath = QStringLiteral("/downloads/901.mp4");
        record.title = QStringLiteral("Kept Show - Pilot");
        settledDownloads(s.fx.scope())->setState({record});
        s.start(false);
        QCOMPARE(s.model->bodyState(), QStringLiteral("noPlaylist"));
        s.model->_selectCatalogCategory(series_pill::downloaded);
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.gridIds(), (QList<std::int64_t> {7}));
        s.model->_selectCatalogCategory(series_pill::favorites);
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("noPlaylist"));
    }

    void blankQueryCountsAsEmpty()
    {
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        s.fx.writeItems(catalog_kind::series, distinctSeries(5));
        s.start();
        s.type(QStringLiteral("    "));
        QVERIFY(!s.model->showCatalog());
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("discovery"));
        QVERIFY(s.gridIds().isEmpty());
    }

    // On Discovery with a search index and no raw sources, the home search worker answers in its
    // own order (scores n, n - 1, ...) and the list is never loaded; with raw sources, or without
    // an index, the list is loaded and filtered in the screen; a worker that finds nothing shows
    // the empty grid (the catalogue is not searched instead).
    void discoverySearch_data()
    {
        QTest::addColumn<bool>("index");
        QTest::addColumn<bool>("showRaw");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected"); // "worker": the worker's own order
        QTest::addColumn<bool>("watchesList");

        QTest::addRow("worker order kept over the language boost") << true << false << "quiet harbour"
                                                                   << "worker" << false;
        QTest::addRow("no worker row is final") << true << false << "zzqxv"
                                                << "" << false;
        QTest::addRow("no index: the grouped list in the screen") << false << false << "quiet harbour"
                                                                  << "7|8" << true;
        QTest::addRow("raw sources: the list in the screen, French first") << true << true << "quiet harbour"
                                                                           << "8,7" << true;
    }
    void discoverySearch()
    {
        QFETCH(bool, index);
        QFETCH(bool, showRaw);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QFETCH(bool, watchesList);

        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(showRaw);
        QVERIFY(runTask(catalogProfilePreferencesProvider(s.fx.scope())->setPreferredLanguages({QStringLiteral("fr")}))
                    .ok());
        s.fx.writeItems(catalog_kind::series,
            QList<Series> {
                seriesIn(8, QStringLiteral("FR | Quiet Harbour")), seriesIn(7, QStringLiteral("Quiet Harbour"))});
        if (index) {
            CatalogViewFixture::writeFile(
                CatalogFixtureFiles::of(s.fx.store(), kViewProfile).searchIndexPath(catalog_kind::series),
                {indexRow(8, QStringLiteral("FR | Quiet Harbour")), indexRow(7, QStringLiteral("Quiet Harbour"))});
        }
        HomeSearchService homeSearch;
        s.start();
        s.services->homeSearch = &homeSearch;
        if (index)
            QTRY_VERIFY(homeSearchServiceConfigProvider(s.fx.scope())->hasValue());
        s.type(query);
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.model->watchesSeriesList(), watchesList);
        QCOMPARE(s.fx.scope().contains(series_provider_keys::seriesList), watchesList);
        QVERIFY(!s.model->isCatalogMode()); // the query never changes the mode

        QStringList want;
        if (expected == QLatin1String("worker")) {
            // The worker's own answer, asked directly: the screen keeps it as it is.
            auto rows = runTask(searchTopN(*homeSearchServiceConfigProvider(s.fx.scope())->value(),
                catalog_kind::series, query, 600, &homeSearch));
            QVERIFY(rows.ok() && rows.value->has_value());
            for (const HomeSearchRow &row : **rows.value)
                want.append(QString::number(Series::fromJson(*json::parse(row)).seriesId));
            QCOMPARE(want.size(), 2);
        } else if (!expected.isEmpty()) {
            want = expected.split(u',');
        }
        QTRY_COMPARE(s.gridIds().size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i)
            QVERIFY(want[i].split(u'|').contains(QString::number(s.gridIds()[i])));
    }

    void categorySearchRouting_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("worker");
        QTest::addRow("1999 series: memoizer during the build") << 1999 << false;
        QTest::addRow("2000 series: catalog search worker") << 2000 << true;
    }
    void categorySearchRouting()
    {
        QFETCH(int, count);
        QFETCH(bool, worker);

        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        QList<Series> series = distinctSeries(count);
        series.append(seriesIn(90000, QStringLiteral("Quiet Harbour"), QStringLiteral("2"))); // other category
        s.fx.writeItems(catalog_kind::series, series);
        CatalogSearchWorker searchWorker;
        WorkerHold held(searchWorker);
        s.start();
        s.services->searchWorker = &searchWorker;
        s.model->_selectCatalogCategory(QStringLiteral("1"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.model->grid()->count(), count);

        // Below 2000 the filtering ends during the rebuild; from 2000 the ring shows for as long
        // as the worker has not answered (held here), then the grid.
        held.hold();
        s.type(distinctTitle(count - 1));
        QCOMPARE(s.model->bodyState(), worker ? QStringLiteral("loading") : QStringLiteral("grid"));
        CatalogViewFixture::settle(200);
        QCOMPARE(s.model->bodyState(), worker ? QStringLiteral("loading") : QStringLiteral("grid"));
        QCOMPARE(searchWorker.messageLog().filter(QStringLiteral("query")).size(), worker ? 1 : 0);
        held.release();
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QVERIFY(!s.gridIds().isEmpty());
        QCOMPARE(s.gridIds().first(), std::int64_t(count));
        QCOMPARE(searchWorker.messageLog().filter(QStringLiteral("query")).size(), worker ? 1 : 0);

        // Only the selected category is searched; nonsense finds nothing.
        s.type(QStringLiteral("Quiet Harbour"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QVERIFY(!s.gridIds().contains(90000));
    }

    // The whole catalogue's search waits for the search index; an index that cannot load
    // answers nothing, and the search then falls back to the memoizer. A screen destroyed during
    // that wait (a profile switch) leaves the search nothing of its own to read: it ends quietly
    // (clean under the address sanitizer), and leaves the search service to the next screen.
    void screenDestroyedWhileTheIndexLoads()
    {
        LogCapture log({QByteArrayLiteral("orvanel.homesearch"), QByteArrayLiteral("default")});
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(false);
        s.fx.writeItems(catalog_kind::series, distinctSeries(50));
        // Long enough to read that the load is still running when the screen goes.
        QList<QByteArray> index;
        for (int i = 0; i < 60000; ++i)
            index.append(indexRow(i + 1, distinctTitle(i)));
        index.append(QByteArrayLiteral("{not json"));
        CatalogViewFixture::writeFile(
            CatalogFixtureFiles::of(s.fx.store(), kViewProfile).searchIndexPath(catalog_kind::series), index);
        HomeSearchService homeSearch;
        s.start();
        s.services->homeSearch = &homeSearch;
        QTRY_VERIFY(homeSearchServiceConfigProvider(s.fx.scope())->hasValue());

        // With the screen there: the failed load, then the memoizer's (empty) answer.
        s.type(distinctTitle(7));
        QCOMPARE(s.model->bodyState(), QStringLiteral("loading"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(log.count(QStringLiteral("search index load failed")), 1);
        QVERIFY(s.gridIds().isEmpty());
        QVERIFY(!s.model->watchesSeriesList());

        // Another search, and the screen goes while the index loads again.
        s.type(distinctTitle(9));
        QCOMPARE(s.model->bodyState(), QStringLiteral("loading"));
        QCOMPARE(s.model->searchRuns(), 2);
        s.model.reset();
        QTRY_COMPARE(log.count(QStringLiteral("search index load failed")), 2);
        QCOMPARE(homeSearch.loadsStarted(), 2);
        CatalogViewFixture::settle(100);
        QCOMPARE(log.count(QStringLiteral("search could not finish")), 0);
        QCOMPARE(log.count(QStringLiteral("Unhandled error")), 0);
        QVERIFY(!homeSearch.loadedSignature());

        // The next screen searches the same text: a load of its own, then its (empty) grid.
        s.model = std::make_unique<SeriesScreenModel>();
        s.model->setFrameClock(&s.frames);
        s.model->setServices(s.services.get());
        QCOMPARE(s.model->bodyState(), QStringLiteral("loading"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(homeSearch.loadsStarted(), 3);
        QCOMPARE(log.count(QStringLiteral("search index load failed")), 3);
        QVERIFY(s.gridIds().isEmpty());
    }

    // The search restarts for another list object or text, not for an equal rebuild.
    void searchRestartsOnlyWhenItsInputsChange()
    {
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        s.fx.writeItems(catalog_kind::series, distinctSeries(2000));
        s.saveCategories({QStringLiteral("1"), QStringLiteral("9")});
        CatalogSearchWorker searchWorker;
        s.start();
        s.services->searchWorker = &searchWorker;
        s.model->_selectCatalogCategory(QStringLiteral("1"));
        s.type(distinctTitle(10));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.model->searchRuns(), 1);

        // The same list object: rebuilds for other reasons keep the finished search.
        invalidateProvider(s.fx.scope(), series_provider_keys::seriesCategories);
        s.fx.setShowRaw(true);
        CatalogViewFixture::settle();
        QCOMPARE(s.model->searchRuns(), 1);
        QCOMPARE(s.model->bodyState(), QStringLiteral("grid"));

        // An equal copy of the list (read again from the same file) is another object.
        invalidateProvider(s.fx.scope(), series_provider_keys::seriesList);
        QTRY_COMPARE(s.model->searchRuns(), 2);
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));

        s.type(distinctTitle(11));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.model->searchRuns(), 3);
    }

    // Retry asks the failed catalog view again; asking only the list would hand back its error.
    void retryReloadsTheFailedUpstream()
    {
        Screen s;
        QVERIFY(s.open());
        s.fx.setShowRaw(true);
        auto healthy = std::make_shared<bool>(false);
        installFailingRawView(s.fx.scope(), distinctSeries(3), healthy);
        s.start();
        s.model->_selectCatalogCategory(QStringLiteral("1"));
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("error"));
        *healthy = true; // the panel answers again

        invalidateProvider(s.fx.scope(), series_provider_keys::seriesList);
        CatalogViewFixture::settle();
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("error"));

        s.model->retry();
        QTRY_COMPARE(s.model->bodyState(), QStringLiteral("grid"));
        QCOMPARE(s.gridIds(), (QList<std::int64_t> {1, 2, 3}));
    }

    void gridColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("214") << 214.0 << 1;
        QTest::addRow("215") << 215.0 << 2;
        QTest::addRow("428") << 428.0 << 2;
        QTest::addRow("429") << 429.0 << 3;
        QTest::addRow("none") << 0.0 << 1;
    }
    void gridColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        const SeriesGridMetrics metrics = seriesGridMetrics(width);
        QCOMPARE(metrics.columns, columns);
        QCOMPARE(metrics.cellWidth, std::max(0.0, (width - 14.0 * (columns - 1)) / columns));
        QCOMPARE(metrics.cellHeight, metrics.cellWidth / 0.52);
    }

    void tileCovers_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("official");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("providerCalls");
        QTest::addColumn<int>("variantCalls");

        const QString cover = QStringLiteral("http://panel.test/cover.jpg");
        const QString better = QStringLiteral("http://panel.test/better.jpg");
        QTest::addRow("a cached TMDB cover asks for nothing else")
            << kTmdbCover << better << QStringLiteral("https://image.tmdb.org/t/p/w500/other.jpg") << kTmdbCover << 0
            << 0;
        QTest::addRow("the provider cover when TMDB has none") << cover << better << QString() << better << 1 << 1;
        QTest::addRow("the official cover over the provider's")
            << cover << better << kTmdbCover << kTmdbCover << 1 << 1;
        QTest::addRow("nothing found: another copy, once")
            << cover << QString() << QString() << QStringLiteral("http://panel.test/copy.jpg") << 1 << 1;
    }
    void tileCovers()
    {
        QFETCH(QString, initial);
        QFETCH(QString, provider);
        QFETCH(QString, official);
        QFETCH(QString, shown);
        QFETCH(int, providerCalls);
        QFETCH(int, variantCalls);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        SeriesServices services(fx.scope());
        FakeCovers covers;
        covers.initial = initial;
        covers.provider = provider.isEmpty() ? std::nullopt : std::optional(provider);
        covers.official = official.isEmpty() ? std::nullopt : std::optional(official);
        covers.variant = QStringLiteral("http://panel.test/copy.jpg");
        covers.install(services);
        SeriesGridModel grid;
        grid.setSeries({seriesIn(5, QStringLiteral("Quiet Harbour"))});
        SeriesTileState tile;
        tile.setServices(&services);
        tile.setGrid(&grid);
        tile.setRow(0);
        QCOMPARE(tile.coverUrlText(), initial);
        QCOMPARE(covers.officialCalls, 0); // nothing before the tile shows

        tile.setVisibleFraction(0.06); // not above 6 %
        QVERIFY(!tile.isTileVisible());
        tile.setVisibleFraction(0.07);
        QVERIFY(tile.isTileVisible());
        QTRY_COMPARE(tile.coverUrlText(), shown);
        tile.setVisibleFraction(1.0); // asked once per series
        // A failing cover that is not TMDB's asks for another copy's, at most once per series.
        tile._onCoverError(tile.keptCover().value_or(QString()));
        tile._onCoverError(tile.keptCover().value_or(QString()));
        CatalogViewFixture::settle();
        QCOMPARE(covers.providerCalls, providerCalls);
        QCOMPARE(covers.officialCalls, 1);
        QCOMPARE(covers.variantCalls, variantCalls);

        // Another series starts over with its own initial cover.
        grid.setSeries({seriesIn(6, QStringLiteral("Winter Garden"))});
        QCOMPARE(tile.seriesId(), 6);
        QCOMPARE(tile.coverUrlText(), initial);
        QVERIFY(!tile.isTileVisible());
    }

    // A tile shows its own show's episodes: records name their show as downloads do, and
    // another playlist's show under the same id is another show.
    void tileDownloads_data()
    {
        QTest::addColumn<QList<OfflineDownloadRecord>>("records");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("poster");

        const auto of
            = [](OfflineDownloadRecord record, const QString &show, std::optional<QString> playlist = std::nullopt) {
                  record.title = show + QStringLiteral(" - Pilot");
                  record.playlistIdentity = std::move(playlist);
                  return record;
              };
        const QString harbour = QStringLiteral("Quiet Harbour");
        const QString valley = QStringLiteral("Glass Valley");
        const QString elsewhere = QStringLiteral("another playlist");
        QTest::addRow("40 and 60 percent show 50")
            << QList<OfflineDownloadRecord> {of(episode(1, 5, "downloading", 0.4), harbour),
                   of(episode(2, 5, "downloading", 0.6), harbour), of(episode(3, 9, "downloading", 0.1), valley)}
            << true << 0.5 << "";
        QTest::addRow("both completed: the first poster file")
            << QList<OfflineDownloadRecord> {of(episode(1, 5, "completed", 1, ""), harbour),
                   of(episode(2, 5, "completed", 1, "/p/2.jpg"), harbour),
                   of(episode(3, 5, "completed", 1, "/p/3.jpg"), harbour)}
            << false << 0.0 << "/p/2.jpg";
        OfflineDownloadRecord noFile = of(episode(4, 5, "completed", 1, "/p/4.jpg"), harbour);
        noFile.localPath = QString();
        QTest::addRow("completed without a file")
            << QList<OfflineDownloadRecord> {noFile, of(episode(5, 5, "queued"), harbour)} << false << 0.0 << "";
        QTest::addRow("another playlist's show under this id")
            << QList<OfflineDownloadRecord> {of(episode(1, 5, "downloading", 0.4), valley, elsewhere),
                   of(episode(2, 5, "completed", 1, "/p/2.jpg"), valley, elsewhere)}
            << false << 0.0 << "";
        QTest::addRow("this show saved from another playlist")
            << QList<OfflineDownloadRecord> {of(episode(1, 5, "downloading", 0.4), harbour, elsewhere),
                   of(episode(2, 5, "completed", 1, "/p/2.jpg"), harbour, elsewhere)}
            << true << 0.4 << "/p/2.jpg";
    }
    void tileDownloads()
    {
        QFETCH(QList<OfflineDownloadRecord>, records);
        QFETCH(bool, downloading);
        QFETCH(double, progress);
        QFETCH(QString, poster);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        SeriesServices services(fx.scope());
        SeriesGridModel grid;
        grid.setSeries({seriesIn(5, QStringLiteral("Quiet Harbour"))});
        SeriesTileState tile;
        tile.setServices(&services);
        tile.setGrid(&grid);
        tile.setRow(0);
        QSignalSpy changed(&tile, &SeriesTileState::downloadChanged);
        settledDownloads(fx.scope())->setState(records);
        QCOMPARE(tile.isDownloading(), downloading);
        QCOMPARE(tile.downloadProgress(), progress);
        QCOMPARE(tile.localPosterPath(), poster);
        // Another series' progress leaves the tile alone.
        const int before = int(changed.size());
        QList<OfflineDownloadRecord> more = records;
        more.append(episode(99, 42, "downloading", 0.3));
        settledDownloads(fx.scope())->setState(more);
        QCOMPARE(int(changed.size()), before);
    }

    void tapOpensTheDetailOverTheGrid()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        SeriesServices services(fx.scope());
        QList<Series> opened;
        int openedAt = -1;
        services.showSeriesDetailDialog = [&](const Series &series, const QList<Series> &items, int index) {
            opened = items;
            openedAt = index;
            QCOMPARE(series.seriesId, 6);
        };
        SeriesGridModel grid;
        grid.setSeries(distinctSeries(3, 5));
        SeriesTileState tile;
        tile.setServices(&services);
        tile.setGrid(&grid);
        tile.setRow(1);
        tile.open();
        QCOMPARE(openedAt, 1);
        QCOMPARE(seriesIds(opened), (QList<std::int64_t> {5, 6, 7}));
    }
};

QTEST_MAIN(TestSeriesScreen)
#include "tst_series_screen.moc"
