// The Series screen in a real window over a small catalogue whose covers come from the TMDB
// image stand-in: the header with its title and pills, a category pill showing its series with
// their covers, a query that finds nothing showing "No series found", and a tap opening the
// detail with the grid as the sequence.

#include "catalog_view_fixture.h"
#include "qml_test_support.h"
#include "test_paths.h"
#include "tmdb_stand_in.h"

#include "core/catalog/search/search_query_state.h"
#include "core/models/credential_notifier.h"
#include "core/series/series_providers.h"
#include "features/series/series_screen_model.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/cards/media_card_menu.h"
#include "shared/widgets/series/series_services.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace orvanel;
using namespace orvanel::testing;

// Drives the screen as a user would, with mouse clicks and key presses, and reads the outcome back
// from QML items looked up by object name. initTestCase fills the cache, sets credentials, builds
// the services and loads one window that the test slots share. The slots depend on their declared
// order, which is the order Qt Test runs them in: one selects a category, and those after it work
// on the grid it leaves on show. A request to open a detail goes to a callback that records the id
// in m_opened, so no dialog is needed.
class SeriesScreenGuiTest : public QObject {
    Q_OBJECT

    CatalogViewFixture m_fx;
    TmdbStandIn m_images;
    // Built on the fixture's scope, so it is declared after m_fx and therefore destroyed before
    // it.
    std::unique_ptr<SeriesServices> m_services;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    // Points into m_root and owns nothing; it must not be used once cleanupTestCase has reset the
    // root.
    QQuickWindow *m_window = nullptr;
    QList<std::int64_t> m_opened;

    QQuickItem *find(const QString &name) { return findVisibleItem(m_window->contentItem(), name); }
    // Gives -1 when no grid is found, so a missing grid cannot be mistaken for one with no tiles.
    int gridCount()
    {
        QQuickItem *grid = find(QStringLiteral("seriesCatalogGrid"));
        return grid ? grid->property("count").toInt() : -1;
    }
    void screenshot(const QString &name)
    {
        QTest::qWait(250); // the pills' colour change
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        m_window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        QVERIFY(m_images.listen());
        QVERIFY(m_fx.open());
        MediaCardMenu::instance().setServices(std::make_shared<ScopeMediaCardMenuServices>(m_fx.scope()));

        // The image server has to be listening before this, because its base address goes into the
        // cover of each series.
        const QString base = m_images.baseUrl().toString();
        QList<Series> series;
        const QStringList names {QStringLiteral("The Long Harbour"), QStringLiteral("Night Ferry"),
            QStringLiteral("Winter Garden"), QStringLiteral("Paper Lanterns")};
        for (int i = 0; i < 40; ++i) {
            // Categories alternate, so each gets 20 of the 40 series: i = 0 gives id 301 in "1", i
            // = 1 gives id 302 in "2". The even ids 302 to 340 are therefore the ones in Comedy.
            Series s = seriesIn(301 + i, i < names.size() ? names[i] : distinctTitle(i),
                i % 2 == 0 ? QStringLiteral("1") : QStringLiteral("2"));
            s.cover = base + QStringLiteral("/t/p/w185/s%1.png").arg(301 + i);
            series.append(s);
        }
        m_fx.setShowRaw(true);
        m_fx.writeItems(catalog_kind::series, series);
        Category drama;
        // The ids must match the strings given to seriesIn above, or the pills would have no
        // series behind them.
        drama.categoryId = QStringLiteral("1");
        drama.categoryName = QStringLiteral("Drama");
        Category comedy;
        comedy.categoryId = QStringLiteral("2");
        comedy.categoryName = QStringLiteral("Comedy");
        QVERIFY(runTask(m_fx.cache().saveCachedSeriesCategories({drama, comedy}, kViewProfile)).ok());

        credentialProvider(m_fx.scope())
            ->set(Credential::fromXtreamInput(
                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("secret")));
        m_services = std::make_unique<SeriesServices>(m_fx.scope());
        // Records the id found at the index in the sequence, not the series passed first, so the
        // tests check that the index and the sequence agree.
        m_services->showSeriesDetailDialog
            = [this](const Series &, const QList<Series> &items, int index) { m_opened.append(items[index].seriesId); };

        const QByteArray qml = R"(
import QtQuick
import Orvanel.Shared
import Orvanel.Features.Series

Window {
    id: win
    required property SeriesServices services
    width: 1280
    height: 720
    visible: true
    color: AppTheme.background
    SeriesScreen {
        anchors.fill: parent
        services: win.services
    }
}
)";
        m_engine = new QQmlEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        {
            // A document that does not compile names its faults here rather than crash below.
            QQmlComponent probe(m_engine);
            probe.setData(qml, QUrl(QStringLiteral("qrc:/series_screen_probe.qml")));
            QVERIFY2(!probe.isError(), qPrintable(probe.errorString()));
        }
        QString error;
        // The window declares services as a required property, so it has to be supplied while the
        // object is created; setting it afterwards would be too late.
        m_root
            = createQml(*m_engine, qml, &error, {{QStringLiteral("services"), QVariant::fromValue(m_services.get())}});
        QVERIFY2(m_root, qPrintable(error));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // The QML tree holds a raw pointer to the services, so it goes first, while the services
        // and the engine still exist.
        m_root.reset();
        MediaCardMenu::instance().setServices(nullptr);
    }

    void headerAndPills()
    {
        QCOMPARE(find(QStringLiteral("seriesTitle"))->property("text").toString(), QStringLiteral("Series"));
        // Waits for the last pill: with Drama at 3 and Comedy at 4, its presence means both cached
        // categories have arrived.
        QTRY_VERIFY(find(QStringLiteral("seriesPill_4")));
        QCOMPARE(find(QStringLiteral("seriesPill_0"))->property("label").toString(), QStringLiteral("Discovery"));
        QVERIFY(find(QStringLiteral("seriesPill_0"))->property("selected").toBool());
        QCOMPARE(find(QStringLiteral("seriesPill_1"))->property("label").toString(), QStringLiteral("Favorites"));
        QVERIFY(find(QStringLiteral("seriesPill_1"))->property("iconOnly").toBool());
        QCOMPARE(find(QStringLiteral("seriesPill_3"))->property("label").toString(), QStringLiteral("Drama"));
        // Discovery shows the rails, not the grid.
        QTRY_VERIFY(find(QStringLiteral("seriesDiscoveryBody")));
        QVERIFY(!find(QStringLiteral("seriesGrid")));
        auto *model = qobject_cast<SeriesScreenModel *>(
            find(QStringLiteral("seriesScreen"))->property("screenModel").value<QObject *>());
        QVERIFY(model && model->mode() == SeriesScreenMode::discovery);
    }

    void categoryShowsItsCovers()
    {
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, sceneCentre(find(QStringLiteral("seriesPill_4"))));
        // Comedy holds half of the 40 series. The count is polled because the grid fills some time
        // after the click.
        QTRY_COMPARE(gridCount(), 20);
        QVERIFY(find(QStringLiteral("seriesPill_4"))->property("selected").toBool());
        QVERIFY(!find(QStringLiteral("seriesPill_0"))->property("selected").toBool());
        QTRY_VERIFY(find(QStringLiteral("seriesTile_302")));
        // 301 belongs to Drama, so its tile would mean the category filter let it through.
        QVERIFY(!find(QStringLiteral("seriesTile_301")));
        // The image loads over HTTP after the tile appears, hence the longer timeout; the first
        // lookup guards the second against a null item.
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("seriesCover"))
                && find(QStringLiteral("seriesCover"))->property("showingImage").toBool(),
            5000);
        screenshot(QStringLiteral("series_screen_category"));
    }

    void nonsenseFindsNothing()
    {
        appSearchQueryProvider(m_fx.scope())->set(QStringLiteral("zzqxv"));
        QTRY_VERIFY(find(QStringLiteral("seriesGridEmpty")));
        QCOMPARE(
            find(QStringLiteral("seriesGridEmpty"))->property("title").toString(), QStringLiteral("No series found"));
        screenshot(QStringLiteral("series_screen_no_results"));
        // Clears the query and waits for the 20 tiles to return, because the tap and keyboard
        // tests need the category grid.
        appSearchQueryProvider(m_fx.scope())->set(QString());
        QTRY_COMPARE(gridCount(), 20);
    }

    void tapOpensTheDetail()
    {
        QTRY_VERIFY(find(QStringLiteral("seriesTile_304")));
        QTest::mouseClick(
            m_window, Qt::LeftButton, Qt::NoModifier, sceneCentre(find(QStringLiteral("seriesTile_304"))));
        QTRY_COMPARE(m_opened, QList<std::int64_t> {304});
    }

    // The keyboard reaches the grid: the arrows move the current tile, Enter opens it.
    void keyboardOpensTheDetail()
    {
        // The tap test left 304 in the list, which would satisfy the final comparison before any
        // key was pressed.
        m_opened.clear();
        auto *grid = find(QStringLiteral("seriesCatalogGrid"));
        QVERIFY(grid);
        grid->forceActiveFocus();
        QTRY_VERIFY(grid->hasActiveFocus());
        // Starts from a known tile: index 0 is 302, so one press of Right reaches 304, the id
        // expected below.
        grid->setProperty("currentIndex", 0);
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(find(QStringLiteral("seriesGridFocusRing")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(m_opened, QList<std::int64_t> {304});
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(SeriesScreenGuiTest)
#include "tst_gui_series_screen.moc"
