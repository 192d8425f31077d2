// The series dialog's extra sections in a real window: the two-copy series shows "Other sources"
// with a badge of 1 and its recommendations rail once they scroll into view; hover over a source
// card is applied after the next frame; choosing the other copy replaces the pane inside the
// same dialog; a cast card opens the actor's page there.

#include "hovered_card.h"
#include "shared/detail/detail_services.h"
#include "shared/detail/series_detail_services.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/theme/app_theme.h"
#include "test_paths.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Without a `tmdbId` the series has no TMDB match. The tests pass 1399 for the series they open;
// the series handed out by the callbacks have none.
Series series(qint64 id, const QString &name, std::optional<qint64> tmdbId = std::nullopt)
{
    Series s;
    s.seriesId = id;
    s.name = name;
    s.plot = QStringLiteral("Signals from the north.");
    s.tmdbId = tmdbId;
    return s;
}

} // namespace

// Drives one dialog layer through callbacks that answer at once with fixed data: `services` gives
// the series' details, `movieServices` the other copies, cast, recommendations and actor pages.
// What the dialog asks or starts is recorded in `personAsks` and `pushed`. The tests scroll, hover
// and click with real pointer events and then look at the visible items. Their order matters: the
// cast test carries on in the dialog that the sources test leaves open, and the last test opens
// its own.
class SeriesExtrasGuiTest : public QObject {
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    SeriesDetailServices services;
    DetailServices movieServices;
    // Declared after both service objects, which the QML uses by pointer, so the window is
    // destroyed before them.
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
    // The ids for which an actor's page was requested, in order and with repeats.
    QList<qint64> personAsks;
    // The locations the dialog wanted to go to. They are only recorded, so Play starts no player.
    QStringList pushed;

    static QQuickItem *findItem(QQuickItem *item, const QString &name)
    {
        // Only visible items match, so a page that is still in the tree but hidden counts as gone.
        // This is what the `!find(...)` waits rely on.
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(const char *name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }
    // The item's centre has to be inside the window and not covered, as the event goes to whatever
    // lies at that point. Scroll first, and pass no null.
    void click(QQuickItem *item)
    {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Scrolls the pane's body to its end, so the deferred sections come into view.
    void scrollToEnd()
    {
        // Does nothing while there is no body, so it can be called from a polled condition before
        // the pane is ready.
        if (QQuickItem *body = find("seriesDetailScrollableInfo")) {
            const double end = body->property("contentHeight").toDouble() - body->height();
            // Content shorter than the body would give a negative end; it then stays at 0.
            body->setProperty("contentY", std::max(0.0, end));
        }
    }
    // Scrolls the body so that `item` stands just below its top.
    void bringIntoView(QQuickItem *item)
    {
        QQuickItem *body = find("seriesDetailScrollableInfo");
        // The flickable's moving content item. A position measured against it does not change with
        // the scrolling, so it can be used directly as `contentY`.
        auto *content = body->property("contentItem").value<QQuickItem *>();
        const double end = std::max(0.0, body->property("contentHeight").toDouble() - body->height());
        // Leaves 40 pixels above the item and keeps within the scroll range. With an end of 700,
        // an item at 500 scrolls to 460, one at 20 to 0 and one at 900 to 700.
        body->setProperty("contentY", std::clamp(item->mapToItem(content, QPointF()).y() - 40, 0.0, end));
    }
    // The delegate of `list` at `index`, brought to the top of the body first.
    QQuickItem *castCard(int index)
    {
        QQuickItem *list = find("seriesDetailCastList");
        QQuickItem *body = find("seriesDetailScrollableInfo");
        // Null while the section is not there yet, so a caller can poll this method until the card
        // appears.
        if (!list || !body)
            return nullptr;
        auto *content = body->property("contentItem").value<QQuickItem *>();
        const double end = std::max(0.0, body->property("contentHeight").toDouble() - body->height());
        body->setProperty("contentY", std::clamp(list->mapToItem(content, QPointF()).y() - 20, 0.0, end));
        // Goes through the list's visual children breadth first, because the delegates are not its
        // direct children.
        QList<QQuickItem *> pending {list};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            // Both tests are needed: an item with no `index` property would read as 0 and could
            // pass for the first card, so it must have `modelData` as well.
            if (item->property("modelData").isValid() && item->property("index").toInt() == index)
                return item;
            pending.append(item->childItems());
        }
        return nullptr;
    }
    // Read from the model behind the visible pane, so it tells which copy the dialog now shows;
    // empty while no pane is there.
    QString paneTitle() const
    {
        QQuickItem *overlay = find("seriesDetailOverlay");
        auto *model = overlay ? overlay->property("model").value<QObject *>() : nullptr;
        return model ? model->property("title").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        // Two copies of one series: 401 is the French one, and any other id is answered as the
        // English 4K one. The answer has neither an error nor the loading flag, so the body can
        // show at once.
        services.seriesInfo = [](const TitleIdentity &show) {
            const std::int64_t id = show.id;
            return SeriesInfoState {SeriesInfo {series(id,
                                                    id == 401 ? QStringLiteral("FR | Northern Signal")
                                                              : QStringLiteral("EN | Northern Signal 4K")),
                                        {}},
                {}, false};
        };
        // Each copy names the other: 401 offers 402, and any other id offers 401. The list has one
        // entry, hence the 1 on the badge.
        movieServices.alternativeSeriesSources
            = [](const TitleIdentity &show) -> std::optional<QList<AlternativeSeriesSource>> {
            const std::int64_t id = show.id;
            const Series other = id == 401 ? series(402, QStringLiteral("EN | Northern Signal 4K"))
                                           : series(401, "FR | Northern Signal");
            NormalizedTitle title;
            title.tags = id == 401 ? QStringList {QStringLiteral("EN"), QStringLiteral("4K")} : QStringList {"FR"};
            return QList<AlternativeSeriesSource> {{other, title}};
        };
        movieServices.seriesCredits
            = [](const QString &, std::optional<qint64>) -> std::optional<std::optional<QList<QVariantMap>>> {
            // Two cast members, the second without a character. Their ids decide below what the
            // actor's page holds.
            return QList<QVariantMap> {
                {{"id", 71}, {"name", "Ada North"}, {"character", "Signal keeper"}}, {{"id", 72}, {"name", "Bo Lake"}}};
        };
        // The same three shows for any id: 900 to 902, matched with the series 500 to 502.
        movieServices.showRecommendations = [](qint64) -> std::optional<QList<MatchedRecommendedShow>> {
            QList<MatchedRecommendedShow> out;
            for (int i = 0; i < 3; ++i) {
                TmdbShow tmdb;
                tmdb.id = 900 + i;
                tmdb.name = QStringLiteral("Recommended %1").arg(i);
                out.append({tmdb, series(500 + i, tmdb.name)});
            }
            return out;
        };
        movieServices.personCatalog = [this](qint64 id, const QString &) -> PersonCatalogState {
            // Recorded before the answer is chosen, so requests with an empty result are seen too.
            personAsks.append(id);
            // Only actor 72 has a film; the page of 71 opens with nothing in its catalog.
            if (id != 72)
                return {false, false, {}};
            Movie film;
            film.streamId = 8801;
            film.name = QStringLiteral("Harbour Lights");
            film.year = QStringLiteral("2008");
            film.containerExtension = QStringLiteral("mkv");
            return {false, false, {{film}, {}}};
        };
        movieServices.hasPlaybackService = [] { return true; };
        movieServices.pushLocation = [this](const QString &location) { pushed.append(location); };
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { id: w; width: 1280; height: 800; visible: true; color: \"#202020\"\n"
                          "  required property SeriesDetailServices services\n"
                          "  required property DetailServices movieServices\n"
                          "  SeriesDetailDialogLayer { services: w.services; movieServices: w.movieServices } }",
            QUrl(QStringLiteral("qrc:/series_extras_gui_test.qml")));
        root.reset(component.createWithInitialProperties(
            {{"services", QVariant::fromValue(&services)}, {"movieServices", QVariant::fromValue(&movieServices)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // Destroys the window while the engine, the services and their callbacks still exist.
    void cleanupTestCase() { root.reset(); }

    void otherSourcesReplaceThePaneInPlace()
    {
        services.setWindowSize(1280, 800);
        // Opened alone, without a sequence as in a list, so the other copy can be reached only
        // through its source card.
        services.showSeriesDetailDialog(series(401, QStringLiteral("FR | Northern Signal"), 1399));
        QTRY_VERIFY(find("seriesDetailBody"));
        QTRY_VERIFY(find("seriesDetailCastSection"));
        // Scrolls again on each poll: sections that load make the content longer, so an end
        // reached once need not stay the end.
        QTRY_VERIFY_WITH_TIMEOUT((scrollToEnd(), find("seriesDetailOtherSourcesBadge") != nullptr), 5000);
        QQuickItem *badge = find("seriesDetailOtherSourcesBadge");
        QCOMPARE(badge->childItems().first()->property("text").toString(), QStringLiteral("1"));
        QTRY_VERIFY((scrollToEnd(), find("seriesDetailRecommendations") != nullptr));
        // Lets late layout changes pass before positions are measured for the pointer.
        QTest::qWait(250);

        // A hovered recommendation grows past its slot and is drawn whole.
        QQuickItem *reco = nullptr;
        // The first card in tree order; the search goes on until the rail has created one.
        QTRY_VERIFY((reco = find("detailRecommendationCard")) != nullptr);
        bringIntoView(reco);
        QTest::mouseMove(window, reco->mapToScene(QPointF(reco->width() / 2, reco->height() / 2)).toPoint());
        // The growth is animated, so the scale is polled. Above 1.04 the card is clearly larger
        // than its slot, which the check for cutting below needs.
        QTRY_VERIFY(grownItem(reco) && grownItem(reco)->scale() > 1.04);
        // An empty string means that nothing up to the body cuts the grown card; otherwise the
        // text goes into the failure message.
        const QString cut = whatCutsGrownCard(reco, find("seriesDetailScrollableInfo"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        const QString dir = binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        window->grabWindow().save(dir + QStringLiteral("/series_detail_extras.png"));
        // Takes the pointer off the rail, so the move onto the source card later is a real entry
        // and no recommendation stays grown.
        QTest::mouseMove(window, QPoint(4, 4));

        // The card of the other copy: the dialog stays, its pane now shows that copy.
        QQuickItem *sources = find("seriesDetailOtherSources");
        QVERIFY(sources);
        QQuickItem *card = nullptr;
        QList<QQuickItem *> pending {sources};
        while (!pending.isEmpty() && !card) {
            QQuickItem *item = pending.takeFirst();
            // The section has other items with model data; the card is told apart by its width of
            // 240.
            if (item->property("modelData").isValid() && item->width() == 240)
                card = item;
            pending.append(item->childItems());
        }
        QVERIFY(card);
        // `bringIntoView` left the body at the recommendation, so it is scrolled once more to
        // bring the source card under the pointer.
        scrollToEnd();
        QTest::qWait(100);

        // Hover over the card is applied after the next frame, not in the pointer event.
        FakeFrameClock frames;
        // From here frames come only when the test asks for them, which holds the moment between
        // the pointer event and the next frame still.
        setFrameClockOverride(&frames);
        QTest::mouseMove(window, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
        // The pointer event has arrived and asked for a frame, while the card must not count as
        // hovered yet.
        QTRY_VERIFY(frames.pending() > 0);
        QVERIFY(!card->property("hovered").toBool());
        // One frame may ask for another, so frames run until none is pending; the limit of ten
        // keeps an endless chain from hanging the test.
        for (int i = 0; i < 10 && frames.pending() > 0; ++i)
            frames.frame();
        // `frames` is a local object, so the override has to be removed before it goes out of
        // scope.
        setFrameClockOverride(nullptr);
        QVERIFY(card->property("hovered").toBool());

        click(card);
        // Copy 401 offered 402, so the pane's title changes to that of the English copy while the
        // dialog stays open.
        QTRY_COMPARE(paneTitle(), QStringLiteral("EN | Northern Signal 4K"));
        QVERIFY(find("seriesDetailDialog"));
    }

    // Opens no dialog of its own: it uses the one left on copy 402 by the test before, and closes
    // it at the end.
    void castOpensTheActorPage()
    {
        QTRY_VERIFY(find("seriesDetailCastList"));
        QQuickItem *first = castCard(0);
        QVERIFY(first);
        QTest::qWait(100);
        click(first);
        QTRY_VERIFY(find("seriesDetailPersonPanel"));
        // The first request recorded by the callbacks. `value(0)` gives 0 for an empty list, so a
        // missing request fails the comparison instead of crashing.
        QCOMPARE(personAsks.value(0), 71);
        // Escape goes back to the series pane, then closes the dialog.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find("seriesDetailPersonPanel"));
        QVERIFY(find("seriesDetailDialog"));
        // Only the series pane is left now, so this second Escape closes the whole dialog.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find("seriesDetailDialog"));
    }

    // Series cast, the actor's page, then a film: the dialog shows the movie pane in place of the
    // series, and its Play starts the film and closes the dialog.
    void actorsFilmShowsThePlayableMoviePane()
    {
        services.showSeriesDetailDialog(series(401, QStringLiteral("FR | Northern Signal"), 1399));
        QTRY_VERIFY(find("seriesDetailCastList"));
        QQuickItem *card = nullptr;
        // Card 1 is the actor with id 72, the one whose page has a film. The cast may still be
        // loading, hence the poll.
        QTRY_VERIFY((card = castCard(1)) != nullptr);
        QTest::qWait(100);
        click(card);
        QTRY_VERIFY(find("seriesDetailPersonPanel"));
        // The heading is built from the name on the card that was clicked, which shows that the
        // right actor's page came.
        QTRY_COMPARE(find("personCatalogTitle")->property("text").toString(), QStringLiteral("Avec Bo Lake"));
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = find("person-catalog-movie-0")) != nullptr);
        // The tile is the shared card, its menu on the catalog film.
        QQuickItem *menuRegion = nullptr;
        QList<QQuickItem *> pending {tile};
        while (!pending.isEmpty() && !menuRegion) {
            QQuickItem *item = pending.takeFirst();
            // `toMap()` gives an empty map for an item without a `target`, so plain items are
            // passed over without a separate test.
            if (item->property("target").toMap().contains(QStringLiteral("kind")))
                menuRegion = item;
            pending.append(item->childItems());
        }
        QVERIFY(menuRegion);
        // Kind, id and container have to match the film from `personCatalog`, since the menu acts
        // on this map and not on the tile's text.
        const QVariantMap target = menuRegion->property("target").toMap();
        QCOMPARE(target.value("kind").toString(), QStringLiteral("movie"));
        QCOMPARE(target.value("id").toLongLong(), 8801);
        QCOMPARE(target.value("containerExtension").toString(), QStringLiteral("mkv"));
        QTest::qWait(100);
        // The navigator takes no input while a page slides in.
        QTRY_VERIFY(!find("seriesDetailNavigator")->property("busy").toBool());
        // The click is sent only once, so the page transition must have ended before it.
        click(tile);

        QTRY_VERIFY(find("vodDetailOverlay"));
        QVERIFY(find("seriesDetailDialog"));
        // The actor's page may still be sliding out when the movie pane appears, so its absence is
        // polled.
        QTRY_VERIFY(!find("seriesDetailPersonPanel"));
        QTRY_COMPARE(find("vodDetailTitle")->property("text").toString(), QStringLiteral("Harbour Lights"));
        QQuickItem *play = find("vodDetailPlay");
        QVERIFY(play);
        // A click on a disabled button would be lost, and the wait for `pushed` below would then
        // run out.
        QTRY_VERIFY(play->isEnabled());
        QTest::qWait(300);
        window->grabWindow().save(binaryPath(u"/screenshots") + QStringLiteral("/series_dialog_movie_pane.png"));
        click(play);
        // The list starts empty and no earlier test presses Play, so exactly one entry means that
        // one click started the film once.
        QTRY_COMPARE(pushed.size(), 1);
        // Only the start is compared, as further query parameters may follow the container
        // extension.
        QVERIFY2(pushed.first().startsWith(QStringLiteral("/player/movie/8801?ext=mkv")), qPrintable(pushed.first()));
        QTRY_VERIFY(!find("seriesDetailDialog"));
    }
};

// The slots run in the order they are declared, which the cast test depends on.
QTEST_MAIN(SeriesExtrasGuiTest)
#include "tst_gui_series_extras.moc"
