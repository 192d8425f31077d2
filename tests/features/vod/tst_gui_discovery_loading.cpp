// The Movies and Series Discovery bodies in a window while every section still loads, on a UI
// thread too busy to build anything between frames (as in the first seconds after a cold start,
// when the catalog is read): the body is never blank, its loading rails show from the first frame.

#include "qml_test_support.h"
#include "test_support.h"

#include "core/api/tmdb/tmdb_config.h"
#include "core/media/trending/trending_providers.h"
#include "features/series/series_discovery_body.h"
#include "features/vod/vod_discovery_body.h"

#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Never gives the engine time to build what it builds asynchronously.
class StalledIncubation : public QQmlIncubationController { };

template<typename T> QCoro::Task<T> stillLoading()
{
    throw StayLoading {};
    co_return T {};
}

template<typename T> void installLoading(Scope &scope, const QString &key)
{
    auto *provider = new CatalogViewProvider<T>([](ViewRun) { return stillLoading<T>(); }, &scope);
    scope.override(key, provider);
}

void installLoadingHistory(Scope &scope)
{
    scope.override(because_you_watched_keys::rows,
        new BecauseYouWatchedProvider([]() { return stillLoading<QList<BecauseYouWatchedRow>>(); }, &scope));
}

} // namespace

class DiscoveryLoadingGuiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setTmdbOrigins(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:9")); }
    void cleanupTestCase() { setTmdbOrigins(QString(), QString()); }

    void aLoadingBodyShowsItsLoadingRailAtOnce_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addRow("Movies") << "vod";
        QTest::addRow("Series") << "series";
    }
    void aLoadingBodyShowsItsLoadingRailAtOnce()
    {
        QFETCH(QString, tab);
        Scope scope;
        installLoadingHistory(scope);
        QObject *services = nullptr;
        QByteArray body;
        if (tab == u"vod") {
            installLoading<QList<MatchedTrendingMovie>>(scope, trending_keys::matchedMovies);
            installLoading<QList<Movie>>(scope, vod_discovery_keys::mustWatch);
            installLoading<QList<Movie>>(scope, vod_discovery_keys::newArrivals);
            installLoading<QList<VodGenreDiscoveryRail>>(scope, vod_discovery_keys::popularGenres);
            services = new VodServices(scope);
            body = R"(
import Orvanel.Features.Vod
Window {
    id: win
    required property VodServices services
    VodDiscoveryBody {
        anchors.fill: parent
        services: win.services
    }
)";
        } else {
            installLoading<QList<MatchedTrendingShow>>(scope, trending_keys::matchedShows);
            installLoading<QList<Series>>(scope, series_discovery_keys::mustWatch);
            installLoading<QList<Series>>(scope, series_discovery_keys::newArrivals);
            installLoading<QList<SeriesGenreDiscoveryRail>>(scope, series_discovery_keys::popularGenres);
            services = new SeriesServices(scope);
            body = R"(
import Orvanel.Features.Series
Window {
    id: win
    required property SeriesServices services
    SeriesDiscoveryBody {
        anchors.fill: parent
        services: win.services
    }
)";
        }
        services->setParent(&scope);

        QQmlEngine engine;
        StalledIncubation stalled;
        engine.setIncubationController(&stalled);
        QString error;
        const std::unique_ptr<QObject> root = createQml(engine,
            "import QtQuick\nimport Orvanel.Shared\n" + body + "width: 1280; height: 900; visible: true }", &error,
            {{QStringLiteral("services"), QVariant::fromValue(services)}});
        QVERIFY2(root, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // The trending rail's place and the catalog's loading rail below it, before any turn of
        // building between frames.
        QQuickItem *loading = findVisibleItem(window->contentItem(), tab + QStringLiteral("DiscoveryLoadingRail"));
        QVERIFY2(loading, "the body shows nothing while it loads");
        QVERIFY(loading->height() > 0);
        const QPointF top = loading->mapToScene(QPointF(0, 0));
        QVERIFY2(top.y() < window->height(), qPrintable(QString::number(top.y())));
    }
};

QTEST_MAIN(DiscoveryLoadingGuiTest)
#include "tst_gui_discovery_loading.moc"
