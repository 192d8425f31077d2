// The hero in a real window over stand-in providers: "Don't miss" shows one expanded slide
// among poster cards (its artwork's placeholder: the images point at a closed port), each card
// asks once for its palette, a click on a poster card expands it (its chips frosted over the
// part of the artwork under them), Watch plays and the slide opens the details. Screenshots at
// 1920 x 1080 and 1280 x 720 go to <build>/screenshots.

#include "catalog_view_fixture.h"
#include "test_paths.h"

#include "core/api/tmdb/tmdb_records.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/trending/home_hero_backdrop.h"
#include "core/media/trending/trending_providers.h"
#include "features/home/home_services.h"
#include "shared/theme/app_theme.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Walks the tree depth first, a parent before its children, and returns the first match that
// shows. Cards can share a name, so the opacity test passes over one that is fully faded out.
// Opacity is read from the item alone, while isVisible() also covers its parents.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name && item->isVisible() && item->opacity() > 0)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Finds an item that has no object name by its C++ class. inherits() also accepts types derived
// from it; the starting item itself is not tested.
QQuickItem *findKind(QQuickItem *item, const char *className)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->inherits(className))
            return child;
        if (QQuickItem *found = findKind(child, className))
            return found;
    }
    return nullptr;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

} // namespace

// Feeds the hero six made-up films through overridden providers, opens the home page in a real
// window at two sizes and works it with the mouse. What the page asks for comes back through three
// functions set on HomeServices, which note routes, opened details and palette requests in local
// lists. The steps depend on each other: film 1 must be expanded for the Watch and details checks,
// and the click on a poster card then makes film 2 the slide whose chips are measured. The palette
// list is judged last, when the cards have been made.
class TestGuiHomeHero : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heroSlideAndCards_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("1920 x 1080") << QSize(1920, 1080);
        QTest::addRow("1280 x 720") << QSize(1280, 720);
    }
    void heroSlideAndCards()
    {
        QFETCH(QSize, size);
        AppTheme::setLight(false);
        CatalogViewFixture fixture;
        QVERIFY(fixture.open());
        Scope &scope = fixture.scope();

        QList<MatchedTrendingMovie> matches;
        for (int i = 1; i <= 6; ++i) {
            MatchedTrendingMovie match;
            // TMDB ids run from 101 and stream ids from 1, so the checks further down can tell
            // which of the two was used.
            match.tmdb.id = 100 + i;
            match.tmdb.title = QStringLiteral("Hero film %1").arg(i);
            match.tmdb.overview
                = QStringLiteral("A long overview of the hero film, told in two sentences. It ends here.");
            match.tmdb.voteAverage = 7.25;
            match.tmdb.releaseDate = QStringLiteral("2021-03-04");
            match.tmdb.genreIds = {28};
            match.iptv = movieIn(i, match.tmdb.title);
            match.iptv.duration = QStringLiteral("01:45:00");
            // The number keeps the addresses apart, so a repeated palette request cannot be taken
            // for another card's.
            match.iptv.streamIcon = QStringLiteral("http://127.0.0.1:9/hero-poster-%1.jpg").arg(i);
            matches.append(match);
        }
        // A lambda coroutine's captures live in the lambda, not in the coroutine's frame, so the
        // lambda must stay alive as long as its task runs.
        const auto list = [matches](ViewRun) -> QCoro::Task<QList<MatchedTrendingMovie>> { co_return matches; };
        // The fresh and the stored list are the same, so the hero is fed twice without its content
        // changing.
        scope.override(trending_keys::matchedMovies, new MatchedTrendingMoviesProvider(list));
        scope.override(trending_keys::cachedMovies, new MatchedTrendingMoviesProvider(list));
        scope.override(trending_keys::trendingMovies,
            new TrendingMoviesProvider([]() -> QCoro::Task<QList<TmdbMovie>> { co_return QList<TmdbMovie> {}; }));
        scope.override(trending_keys::matchedShows,
            new MatchedTrendingShowsProvider(
                [](ViewRun) -> QCoro::Task<QList<MatchedTrendingShow>> { co_return QList<MatchedTrendingShow> {}; }));

        QStringList pushed;
        QList<qint64> details;
        HomeServices services(scope);
        QStringList palettes;
        // The functions write to locals by reference. This is sound because root is declared after
        // the lists and so is destroyed first, taking the window with it.
        services.prefetchPalette = [&](const QString &url) { palettes.append(url); };
        services.pushRoute = [&](const QString &location) { pushed.append(location); };
        services.showVodDetailDialog
            = [&](const Movie &movie, const QList<Movie> &, int) { details.append(movie.streamId); };
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(
            &engine, QUrl::fromLocalFile(orvanel::testing::sourcePath(u"/tests/features/home/qml/HomeWindow.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The size is given at creation so that the page is laid out for the tested window from
        // the start. root must also go before the engine, which the order of declaration ensures.
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{QStringLiteral("services"), QVariant::fromValue(&services)},
                {QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Searches afresh on every call, since cards can be replaced and a kept pointer would go
        // stale.
        const auto find = [window](const QString &name) { return findItem(window->contentItem(), name); };

        // The stored list shows at once: one expanded slide, the others poster cards.
        QTRY_VERIFY(find(QStringLiteral("homeHeroCarousel")));
        QTRY_VERIFY(find(QStringLiteral("homeHeroSlide")));
        QTRY_VERIFY(find(QStringLiteral("homeHeroPosterCard")));
        QQuickItem *slide = find(QStringLiteral("homeHeroSlide"));
        // 475.2 is 44% of 1080. The same share of 720 would be 316.8, but the smaller window is
        // expected to keep 350.
        const double expectedHeight = size.height() == 1080 ? 475.2 : 350.0;
        QTRY_VERIFY(qAbs(slide->height() - expectedHeight) < 0.5);
        QTRY_COMPARE(find(QStringLiteral("homeHeroTitle"))->property("text").toString(), QStringLiteral("Hero film 1"));
        // Lets the slide settle before the screenshot.
        QTest::qWait(400);
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        window->grabWindow().save(dir + QStringLiteral("/home_hero_%1x%2.png").arg(size.width()).arg(size.height()));

        // Watch plays; the slide's background opens the details.
        click(window, find(QStringLiteral("homeHeroWatch")));
        QTRY_COMPARE(pushed.size(), 1);
        // The 1 is the stream id, not the TMDB id 101. The query after it is left out of the
        // comparison.
        QVERIFY(pushed.first().startsWith(QStringLiteral("/player/movie/1?")));
        // The button lies on the clickable slide, so its click must not pass through and open the
        // details too.
        QVERIFY(details.isEmpty());
        QQuickItem *area = find(QStringLiteral("homeHeroSlideArea"));
        // Aims 40 pixels in from the top right corner instead of at the centre, to hit the
        // background and not the content lying over it.
        QTest::mouseClick(window, Qt::LeftButton, {}, area->mapToScene(QPointF(area->width() - 40, 40)).toPoint());
        QTRY_COMPARE(details, (QList<qint64> {1}));

        // A poster card expands.
        click(window, find(QStringLiteral("homeHeroPosterCard")));
        // Film 1 is already expanded, so the first poster card in the tree must be film 2.
        QTRY_COMPARE(find(QStringLiteral("homeHeroTitle"))->property("text").toString(), QStringLiteral("Hero film 2"));

        // The chips stay frosted over the part of the artwork under them once the card has grown.
        QTest::qWait(400);
        QQuickItem *chip = find(QStringLiteral("homeHeroChip"));
        QVERIFY(chip);
        QVERIFY(chip->property("frosted").toBool());
        // The frosting samples a rectangle of another item through this effect source; sourceItem
        // and sourceRect say which item and which part.
        QQuickItem *behind = findKind(chip, "QQuickShaderEffectSource");
        QVERIFY(behind);
        auto *artwork = behind->property("sourceItem").value<QQuickItem *>();
        QVERIFY(artwork);
        // Puts the chip's rectangle into the artwork's own coordinates, the ones sourceRect uses.
        // Without scaling, a chip at x 60 over artwork starting at x 20 must sample from x 40.
        const QRectF under = chip->mapRectToItem(artwork, QRectF(0, 0, chip->width(), chip->height()));
        const QRectF sampled = behind->property("sourceRect").toRectF();
        // Half a pixel is allowed for rounding. A rectangle left over from the small card would
        // miss by more once the card has grown and moved the chip over the artwork.
        QVERIFY2(qAbs(sampled.x() - under.x()) < 0.5 && qAbs(sampled.y() - under.y()) < 0.5
                && qAbs(sampled.width() - under.width()) < 0.5,
            qPrintable(
                QStringLiteral("%1,%2 vs %3,%4").arg(sampled.x()).arg(sampled.y()).arg(under.x()).arg(under.y())));

        // Every card made asked for its own poster's palette, once, though the stored list was
        // followed by the fresh one and the cards were made again.
        QVERIFY(palettes.contains(QStringLiteral("http://127.0.0.1:9/hero-poster-1.jpg")));
        QVERIFY(palettes.contains(QStringLiteral("http://127.0.0.1:9/hero-poster-2.jpg")));
        // A set drops repeats: seven requests with one address twice would leave six, and the
        // sizes would differ.
        QCOMPARE(QSet<QString>(palettes.cbegin(), palettes.cend()).size(), palettes.size());
    }
};

QTEST_MAIN(TestGuiHomeHero)
#include "tst_gui_home_hero.moc"
