// The Movies and Series Discovery bodies in a window on a UI thread too busy to build anything
// between frames (as in the first seconds after a cold start): while the sections load, and
// while the rails that arrived are still to be built, the body is never blank; its loading rail
// shows, with the places of its cards.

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

#include <type_traits>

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

template<typename T> QCoro::Task<T> answered(T value)
{
    co_return value;
}

// Loading for ever, or answering `value` at once.
template<typename T> void install(Scope &scope, const QString &key, bool answers, T value = {})
{
    auto *provider = new CatalogViewProvider<T>(
        [answers, value](ViewRun) { return answers ? answered<T>(value) : stillLoading<T>(); }, &scope);
    scope.override(key, provider);
}

void installHistory(Scope &scope, bool answers)
{
    scope.override(because_you_watched_keys::rows,
        new BecauseYouWatchedProvider(
            [answers]() {
                return answers ? answered(QList<BecauseYouWatchedRow> {}) : stillLoading<QList<BecauseYouWatchedRow>>();
            },
            &scope));
}

template<typename Item> QList<Item> titles(int count)
{
    QList<Item> out;
    for (int i = 1; i <= count; ++i) {
        Item item;
        if constexpr (std::is_same_v<Item, Movie>)
            item.streamId = i;
        else
            item.seriesId = i;
        item.name = QStringLiteral("Title %1").arg(i);
        out.append(item);
    }
    return out;
}

} // namespace

class DiscoveryLoadingGuiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setTmdbOrigins(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:9")); }
    void cleanupTestCase() { setTmdbOrigins(QString(), QString()); }

    // Every section loading, or every section answered (must-watch with titles, the others
    // empty) while its rail is not built yet: either way the loading rail shows.
    void aLoadingBodyShowsItsLoadingRailAtOnce_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("answered");
        QTest::addRow("Movies, sections loading") << "vod" << false;
        QTest::addRow("Movies, rails arrived, not built yet") << "vod" << true;
        QTest::addRow("Series, sections loading") << "series" << false;
        QTest::addRow("Series, rails arrived, not built yet") << "series" << true;
    }
    void aLoadingBodyShowsItsLoadingRailAtOnce()
    {
        QFETCH(QString, tab);
        QFETCH(bool, answered);
        Scope scope;
        installHistory(scope, answered);
        QObject *services = nullptr;
        QByteArray body;
        if (tab == u"vod") {
            install<QList<MatchedTrendingMovie>>(scope, trending_keys::matchedMovies, answered);
            install(scope, vod_discovery_keys::mustWatch, answered, titles<Movie>(6));
            install<QList<Movie>>(scope, vod_discovery_keys::newArrivals, answered);
            install<QList<VodGenreDiscoveryRail>>(scope, vod_discovery_keys::popularGenres, answered);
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
            install<QList<MatchedTrendingShow>>(scope, trending_keys::matchedShows, answered);
            install(scope, series_discovery_keys::mustWatch, answered, titles<Series>(6));
            install<QList<Series>>(scope, series_discovery_keys::newArrivals, answered);
            install<QList<SeriesGenreDiscoveryRail>>(scope, series_discovery_keys::popularGenres, answered);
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

        QQuickItem *found = findVisibleItem(window->contentItem(), tab + QStringLiteral("DiscoveryBody"));
        QVERIFY(found);
        QObject *model = found->property("bodyModel").value<QObject *>();
        QVERIFY(model);
        // Loading, trending stands for the sections below it.
        QTRY_COMPARE(model->property("sections").value<QList<QObject *>>().size(), 1);
        // With no turn of building between frames, the loading rail shows all the same.
        QQuickItem *loading = findVisibleItem(window->contentItem(), tab + QStringLiteral("DiscoveryLoadingRail"));
        QVERIFY2(loading, "the body shows nothing while it loads");
        QVERIFY(loading->height() > 0);
        const QPointF top = loading->mapToScene(QPointF(0, 0));
        QVERIFY2(top.y() < window->height(), qPrintable(QString::number(top.y())));
        // The places of the rail's cards show from the first frame, card-sized, and take no
        // input: nothing there opens or looks as if it would.
        QQuickItem *places = findVisibleItem(loading, QStringLiteral("discoveryCardPlaces"));
        QVERIFY2(places, "the loading rail shows no card places");
        QVERIFY(places->childItems().size() >= 2);
        QCOMPARE(places->childItems().first()->width(), 270.0);
        QVERIFY(places->childItems().first()->height() > 300);
        QVERIFY(places->mapToScene(QPointF(0, 0)).y() < window->height());
        QList<QQuickItem *> below {loading};
        while (!below.isEmpty()) {
            QQuickItem *item = below.takeFirst();
            QVERIFY2(item->acceptedMouseButtons() == Qt::NoButton && !item->acceptHoverEvents(),
                qPrintable(item->objectName()));
            below += item->childItems();
        }
    }
};

QTEST_MAIN(DiscoveryLoadingGuiTest)
#include "tst_gui_discovery_loading.moc"
