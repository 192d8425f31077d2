// The Movies screen in a real window over a small catalogue whose posters come from the TMDB
// image stand-in: a category's grid shows the movies with their posters and asks better artwork
// only for tiles on screen, a category pill filters the grid, a misspelt query finds the movie, and the
// card menu's "Add to favorites" makes the movie appear under the Favorites pill.

#include "catalog_view_fixture.h"
#include "qml_test_support.h"
#include "test_paths.h"
#include "tmdb_stand_in.h"

#include "core/api/playlist_scoped_details.h"
#include "core/catalog/search/search_query_state.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/favorites_notifier.h"
#include "core/vod/vod_catalog_providers.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/cards/media_card_menu.h"
#include "shared/widgets/vod_services.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

QCoro::Task<std::optional<QString>> officialPoster(QList<std::int64_t> *asked, QString base, Movie movie)
{
    asked->append(movie.streamId);
    co_return base + QStringLiteral("/t/p/w500/p9%1.png").arg(movie.streamId);
}

} // namespace

// One window serves the four tests, which run in declaration order and pass on its state: the
// first leaves the Action category open, the second moves to Drama, the third goes through
// Discovery and clears its query again, and the fourth returns to Drama to add a favourite.
// Questions for better artwork go through officialPosterFor into m_asked, which keeps growing
// across the tests. The card menu is a process-wide instance, so its services are set before the
// window is built and taken away at the end.
class VodScreenGuiTest : public QObject {
    Q_OBJECT

    CatalogViewFixture m_fx;
    TmdbStandIn m_images;
    std::unique_ptr<VodServices> m_services;
    // Movie ids in the order the tiles asked. Repeats are kept, which lets the grid test prove
    // that no tile asked twice.
    QList<std::int64_t> m_asked;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_window = nullptr;

    QQuickItem *find(const QString &name) { return findVisibleItem(m_window->contentItem(), name); }
    static QPoint centre(QQuickItem *item) { return sceneCentre(item); }
    // Gives -1 when no grid is on show, as on the Discovery body, so that case cannot be mistaken
    // for a grid with no movies.
    int gridCount()
    {
        QQuickItem *grid = find(QStringLiteral("vodMovieGrid"));
        return grid ? grid->property("count").toInt() : -1;
    }
    void screenshot(const QString &name)
    {
        QTest::qWait(250); // the pills' 160 ms colour change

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
        // The menu takes its services from this fixture's scope, so they are in place before a
        // right click can open it.
        MediaCardMenu::instance().setServices(std::make_shared<ScopeMediaCardMenuServices>(m_fx.scope()));

        const QString base = m_images.baseUrl().toString();
        QList<Movie> movies;
        const QStringList names {QStringLiteral("The Long Harbour"), QStringLiteral("Night Ferry"),
            QStringLiteral("Winter Garden"), QStringLiteral("Paper Lanterns")};
        // Ids run from 101 to 160 and the categories alternate: odd ids such as 101 and 159 are
        // Action ("1"), even ids such as 102 are Drama ("2"), 30 movies in each. The four fixed
        // names go to 101 to 104, which makes 103 "Winter Garden", the target of the search test.
        for (int i = 0; i < 60; ++i) {
            Movie m = movieIn(101 + i, i < names.size() ? names[i] : distinctTitle(i),
                i % 2 == 0 ? QStringLiteral("1") : QStringLiteral("2"));
            m.streamIcon = base + QStringLiteral("/t/p/w185/p%1.png").arg(101 + i);
            movies.append(m);
        }
        m_fx.setShowRaw(true);
        m_fx.writeItems(catalog_kind::movies, movies);
        Category action;
        action.categoryId = QStringLiteral("1");
        action.categoryName = QStringLiteral("Action");
        Category drama;
        drama.categoryId = QStringLiteral("2");
        drama.categoryName = QStringLiteral("Drama");
        QVERIFY(runTask(m_fx.cache().saveCachedVodCategories({action, drama}, kViewProfile)).ok());

        // A profile with a playlist: the screen shows its catalog.
        credentialProvider(m_fx.scope())
            ->set(Credential::fromXtreamInput(
                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("secret")));
        m_services = std::make_unique<VodServices>(m_fx.scope());
        // A plain lambda that forwards to a coroutine function: base and the movie are copied into
        // the coroutine's own parameters, so the answer does not depend on the lambda's captures.
        m_services->officialPosterFor
            = [this, base](Movie movie) { return officialPoster(&m_asked, base, std::move(movie)); };

        const QByteArray qml = R"(
import QtQuick
import Orvanel.Shared
import Orvanel.Features.Vod

Window {
    id: win
    required property VodServices services
    width: 1280
    height: 720
    visible: true
    color: AppTheme.background
    VodScreen {
        anchors.fill: parent
        services: win.services
    }
}
)";
        m_engine = new QQmlEngine(this);
        QString error;
        m_root
            = createQml(*m_engine, qml, &error, {{QStringLiteral("services"), QVariant::fromValue(m_services.get())}});
        QVERIFY2(m_root, qPrintable(error));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        m_root.reset();
        // The menu instance outlives this test object, so it must not keep services built on the
        // fixture's scope.
        MediaCardMenu::instance().setServices(nullptr);
    }

    void gridShowsPostersAndAsksOnlyForVisibleTiles()
    {
        // Discovery shows its rails; a category shows the grid.
        QTRY_VERIFY(find(QStringLiteral("vodDiscoveryBody")));
        QTRY_VERIFY(find(QStringLiteral("vodPill_3")));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("vodPill_3"))));
        QTRY_COMPARE(gridCount(), 30);
        QTRY_VERIFY(find(QStringLiteral("movieTile_101")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("moviePoster"))
                && find(QStringLiteral("moviePoster"))->property("showingImage").toBool(),
            5000);
        // 1280 wide: 6 columns; the first rows show under the header, the last movies do not.
        QTRY_VERIFY(m_asked.contains(101));
        // Gives the tiles on screen time to ask before the negative check. Without the wait, 159
        // could be missing merely because the artwork delay had not run out.
        QTest::qWait(300);
        QVERIFY(!m_asked.contains(159));
        const qsizetype askedBefore = m_asked.size();
        // The Action grid holds 30 movies, so fewer than 30 questions means that part of the grid
        // has not asked.
        QVERIFY(askedBefore < 30);
        QCOMPARE(find(QStringLiteral("vodTitle"))->property("text").toString(), QStringLiteral("Movies"));
        screenshot(QStringLiteral("vod_screen_grid"));

        // Scrolled to the end, the tiles that come into view ask in their turn, once each.
        QQuickItem *grid = find(QStringLiteral("vodMovieGrid"));
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_VERIFY(m_asked.contains(159));
        // A set drops repeats, so equal sizes mean that no movie was asked for twice, the tiles
        // from before the scroll included.
        QCOMPARE(QSet<std::int64_t>(m_asked.cbegin(), m_asked.cend()).size(), m_asked.size());
        QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
    }

    void categoryPillFiltersTheGrid()
    {
        QQuickItem *drama = find(QStringLiteral("vodPill_4"));
        QVERIFY(drama);
        QCOMPARE(drama->property("label").toString(), QStringLiteral("Drama"));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre(drama));
        // Action and Drama both hold 30 movies, so the count alone does not show that the filter
        // changed. The check for tile 102 without tile 101 does.
        QTRY_COMPARE(gridCount(), 30);
        QVERIFY(find(QStringLiteral("vodPill_4")) == drama); // the row keeps its pills
        QVERIFY(drama->property("selected").toBool());
        QVERIFY(!find(QStringLiteral("vodPill_3"))->property("selected").toBool());
        QTRY_VERIFY(find(QStringLiteral("movieTile_102")));
        QVERIFY(!find(QStringLiteral("movieTile_101")));
        screenshot(QStringLiteral("vod_screen_category"));
    }

    void misspeltQueryFindsTheMovie()
    {
        // Starts from Discovery, where gridCount() is -1, so the grid that appears next comes from
        // the query.
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("vodPill_0"))));
        QTRY_VERIFY(find(QStringLiteral("vodDiscoveryBody")));
        appSearchQueryProvider(m_fx.scope())->set(QStringLiteral("wintr gardn"));
        // The lower bound rules out both -1 (no grid) and an empty result; the upper bound shows
        // that the query narrowed the 60 movies.
        QTRY_VERIFY(gridCount() >= 1 && gridCount() < 60);
        QTRY_VERIFY(find(QStringLiteral("movieTile_103")));
        QCOMPARE(find(QStringLiteral("movieTile_103"))->property("x").toDouble(), 0.0); // first result
        screenshot(QStringLiteral("vod_screen_search"));
        // Clearing the query brings Discovery back, which leaves the screen without a search for
        // the next test.
        appSearchQueryProvider(m_fx.scope())->set(QString());
        QTRY_VERIFY(find(QStringLiteral("vodDiscoveryBody")));
    }

    void favouriteFromTheCardMenu()
    {
        // Listens before the menu opens, so the one menuFinished expected after the click cannot
        // be missed.
        QSignalSpy finished(&MediaCardMenu::instance(), &MediaCardMenu::menuFinished);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("vodPill_4"))));
        QTRY_VERIFY(find(QStringLiteral("movieTile_102")));
        // Posters back after the search (for the screenshot).
        QTRY_VERIFY_WITH_TIMEOUT(findVisibleItem(find(QStringLiteral("movieTile_102")), QStringLiteral("moviePoster"))
                && findVisibleItem(find(QStringLiteral("movieTile_102")), QStringLiteral("moviePoster"))
                       ->property("showingImage")
                       .toBool(),
            5000);
        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, centre(find(QStringLiteral("movieTile_102"))));
        // The entry must have a height before its centre is worth clicking; an item not laid out
        // yet would give a point outside its final place.
        QTRY_VERIFY(find(QStringLiteral("mediaCardMenu_favorite"))
            && find(QStringLiteral("mediaCardMenu_favorite"))->height() > 0);
        QQuickItem *favorite = find(QStringLiteral("mediaCardMenu_favorite"));
        QCOMPARE(favorite->property("text").toString(), QStringLiteral("Add to favorites"));
        screenshot(QStringLiteral("vod_screen_card_menu"));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre(favorite));
        QTRY_COMPARE(finished.count(), 1);
        // The favourite is looked up by the open playlist's title for movie 102, not by the bare
        // id.
        QVERIFY(favoritesProvider(m_fx.scope())->isFavorite(openPlaylistTitle(m_fx.scope(), TitleKind::movie, 102)));

        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("vodPill_1"))));
        // The pill's grid holds the one favourite just added, which shows that the change reached
        // the screen and not just the provider.
        QTRY_COMPARE(gridCount(), 1);
        QTRY_VERIFY(find(QStringLiteral("movieTile_102")));
        QVERIFY(find(QStringLiteral("vodPill_1"))->property("selected").toBool());
        screenshot(QStringLiteral("vod_screen_favorites"));
    }
};

QTEST_MAIN(VodScreenGuiTest)
#include "tst_gui_vod_screen.moc"
