// The Series tab's Discovery body in a window while its rails arrive one section at a time: the
// rails already on show keep their rows, their built rails and their places in the window; the
// arriving ones are inserted, and a section that settles without a rail above them leaves its
// place held.

#include "qml_test_support.h"
#include "rail_overlap_watch.h"
#include "test_gate.h"
#include "test_support.h"

#include "core/api/tmdb/tmdb_config.h"
#include "core/media/trending/trending_providers.h"
#include "features/series/series_discovery_body.h"

#include <QAbstractItemModelTester>
#include <QMutex>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

Series show(std::int64_t id)
{
    Series s;
    s.seriesId = id;
    s.name = QStringLiteral("Show %1").arg(id);
    return s;
}

QList<Series> shows(int count, std::int64_t first)
{
    QList<Series> out;
    for (int i = 0; i < count; ++i)
        out.append(show(first + i));
    return out;
}

TmdbShow tmdb(std::int64_t id)
{
    TmdbShow s;
    s.id = id;
    s.name = QStringLiteral("Tmdb %1").arg(id);
    return s;
}

// The value once the gate opens (no gate: at once); loading until then.
template<typename T> QCoro::Task<T> gatedAnswer(TestGate *gate, T value)
{
    co_await TestGate::wait(gate);
    co_return value;
}

// A failure once the gate opens (TMDB down).
template<typename T> QCoro::Task<T> gatedFailure(TestGate *gate)
{
    co_await TestGate::wait(gate);
    throw AppException(QStringLiteral("TMDB is down"));
}

template<typename T> void install(Scope &scope, const QString &key, TestGate *gate, T value, bool fails = false)
{
    auto *provider = new CatalogViewProvider<T>(
        [gate, value, fails](ViewRun) { return fails ? gatedFailure<T>(gate) : gatedAnswer<T>(gate, value); }, &scope);
    provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
    scope.override(key, provider);
}

// The rails built in the window, top to bottom, by title ("<loading>" for a loading rail).
QList<QPair<QString, QQuickItem *>> railsShown(QQuickItem *root)
{
    QList<QPair<QString, QQuickItem *>> out;
    QList<QQuickItem *> pending {root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == u"seriesDiscoveryRail")
            out.append({item->property("railTitle").toString(), item});
        else if (item->objectName() == u"seriesDiscoveryLoadingRail")
            out.append({QStringLiteral("<loading>"), item});
        else if (item->objectName() == u"seriesDiscoveryHeldPlace")
            out.append({QStringLiteral("<held>"), item});
        pending.append(item->childItems());
    }
    return out;
}

QStringList titlesOf(const QList<QPair<QString, QQuickItem *>> &rails)
{
    QStringList out;
    for (const auto &rail : rails)
        out.append(rail.first);
    return out;
}

} // namespace

class SeriesDiscoveryBodyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // No address outside the machine, should a card ask for artwork.
    void initTestCase() { setTmdbOrigins(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:9")); }
    void cleanupTestCase() { setTmdbOrigins(QString(), QString()); }

    // One section's answer is held back until the others show; once it comes, the rows change by
    // inserts (and the removal of a loading rail it replaces), never by a reset, and every rail on
    // show keeps its rail object and its built rail item. In no frame, from the first rails on,
    // do two rails draw over one another while one is still being built, nor does a rail on show
    // leave its place in the window.
    void anArrivingSectionKeepsTheRailsShown_data()
    {
        QTest::addColumn<QString>("late");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        const QStringList all {"Trending series", "Must-watch", "New arrivals", "Popular Drama", "Popular Comedy",
            "Because you watched Dark"};
        QTest::addRow("history at the end") << "history" << all.mid(0, 5) + QStringList {"<loading>"} << all;
        // The catalog rails wait below trending's loading rail: settling without a rail, it leaves
        // no blank rail above them.
        QTest::addRow("trending at the top") << "trending" << QStringList {"<loading>"} << all;
        QTest::addRow("catalog first, trending last, empty")
            << "trending empty" << QStringList {"<loading>"} << all.mid(1);
        QTest::addRow("catalog first, trending last, failing")
            << "trending failing" << QStringList {"<loading>"} << all.mid(1);
        // The history, already answered, waits below the genres' loading rail.
        QTest::addRow("genres in place of their loading rail")
            << "genres" << QStringList {"Trending series", "Must-watch", "New arrivals", "<loading>"} << all;
    }
    void anArrivingSectionKeepsTheRailsShown()
    {
        QFETCH(QString, late);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        TestGate gate;
        const auto gateOf
            = [&](const char *section) { return late.startsWith(QLatin1String(section)) ? &gate : nullptr; };
        Scope scope;
        install(scope, trending_keys::matchedShows, gateOf("trending"),
            late == u"trending empty" ? QList<MatchedTrendingShow> {}
                                      : QList<MatchedTrendingShow> {MatchedTrendingShow {tmdb(9), show(9)}},
            late == u"trending failing");
        install(scope, series_discovery_keys::mustWatch, nullptr, shows(6, 10));
        install(scope, series_discovery_keys::newArrivals, nullptr, shows(4, 20));
        install(scope, series_discovery_keys::popularGenres, gateOf("genres"),
            QList<SeriesGenreDiscoveryRail> {
                {QStringLiteral("Drama"), shows(5, 30)}, {QStringLiteral("Comedy"), shows(5, 40)}});
        const QList<BecauseYouWatchedRow> history {
            {QStringLiteral("Dark"), {}, {MatchedRecommendedShow {tmdb(77), show(77)}}}};
        TestGate *historyGate = gateOf("history");
        scope.override(because_you_watched_keys::rows,
            new BecauseYouWatchedProvider(
                [historyGate, history]() { return gatedAnswer(historyGate, history); }, &scope));
        SeriesServices services(scope);

        // A window shorter than the body's top inset: the rails are built but no card shows, so
        // none asks for artwork.
        QQmlEngine engine;
        SlicePerFrameIncubation incubation(engine);
        QString error;
        const std::unique_ptr<QObject> root = createQml(engine, R"(
import QtQuick
import Orvanel.Shared
import Orvanel.Features.Series

Window {
    id: win
    required property SeriesServices services
    readonly property alias discoveryBody: body
    width: 1280
    height: 120
    visible: true
    SeriesDiscoveryBody {
        id: body
        anchors.fill: parent
        services: win.services
    }
}
)",
            &error, {{QStringLiteral("services"), QVariant::fromValue(&services)}});
        QVERIFY2(root, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        incubation.attach(window);
        const RailOverlapWatch overlaps(window);
        // Each frame, where every rail on show sits; the first place of each is its place.
        QMutex placesMutex;
        QHash<QString, qreal> places;
        QString firstMove;
        const QMetaObject::Connection placesWatch = connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [&] {
                QMutexLocker lock(&placesMutex);
                for (const auto &[title, item] : railsShown(window->contentItem())) {
                    if (title == u"<loading>" || !item->isVisible())
                        continue;
                    const qreal y = item->mapToScene(QPointF(0, 0)).y();
                    if (places.contains(title) && places.value(title) != y && firstMove.isEmpty())
                        firstMove
                            = QStringLiteral("%1 went from y %2 to %3").arg(title).arg(places.value(title)).arg(y);
                    places.insert(title, y);
                }
            },
            Qt::DirectConnection);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *model = root->property("discoveryBody")
                          .value<QObject *>()
                          ->property("bodyModel")
                          .value<SeriesDiscoveryBodyModel *>();
        QVERIFY(model);
        DiscoverySectionRows *rows = model->sectionRows();

        QTRY_COMPARE_WITH_TIMEOUT(titlesOf(railsShown(window->contentItem())), before, 10000);
        QCOMPARE(rows->rows(), model->sectionObjects());
        QHash<QString, QPointer<QObject>> railObjects;
        QHash<QString, QPointer<QQuickItem>> railItems;
        for (const auto &[title, item] : railsShown(window->contentItem())) {
            railItems.insert(title, item);
            railObjects.insert(title, rows->rows().at(before.indexOf(title)));
        }

        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(rows, &QAbstractItemModel::modelAboutToBeReset);
        int inserted = 0;
        QStringList removed;
        connect(rows, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
        connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row) {
                const auto *rail = qobject_cast<SeriesDiscoveryRail *>(rows->rows().at(row));
                removed.append(rail->isLoading() ? QStringLiteral("<loading>") : rail->title());
            }
        });
        gate.open();
        QTRY_COMPARE_WITH_TIMEOUT(titlesOf(railsShown(window->contentItem())), after, 10000);

        QCOMPARE(resets.size(), 0);
        QCOMPARE(rows->rows(), model->sectionObjects());
        QStringList gone;
        for (const QString &title : before) {
            if (!after.contains(title))
                gone.append(title);
        }
        QCOMPARE(removed, gone);
        QCOMPARE(inserted, after.size() - (before.size() - gone.size()));
        const QHash<QString, QQuickItem *> shownNow = [&] {
            QHash<QString, QQuickItem *> out;
            for (const auto &[title, item] : railsShown(window->contentItem()))
                out.insert(title, item);
            return out;
        }();
        for (const QString &title : before) {
            if (gone.contains(title))
                continue;
            QVERIFY2(railObjects.value(title), qPrintable(title));
            QCOMPARE(rows->rows().at(after.indexOf(title)), railObjects.value(title).data());
            QVERIFY2(railItems.value(title), qPrintable(title + QStringLiteral(": its rail was built again")));
            QCOMPARE(shownNow.value(title), railItems.value(title).data());
        }
        QTRY_VERIFY_WITH_TIMEOUT(incubation.idle(), 10000);
        const int framesBuilt = overlaps.frames();
        window->update();
        QTRY_VERIFY(overlaps.frames() > framesBuilt);
        QVERIFY2(overlaps.firstOverlap().isEmpty(), qPrintable(overlaps.firstOverlap()));
        disconnect(placesWatch);
        QMutexLocker lock(&placesMutex);
        QVERIFY2(firstMove.isEmpty(), qPrintable(firstMove));
    }
};

QTEST_MAIN(SeriesDiscoveryBodyTest)
#include "tst_gui_series_discovery_body.moc"
