// The home page in a real window over stand-in providers: the rails appear one after another
// (trending series, continue watching, because-you-watched, genre), a search shows its groups
// with "See all", and clearing it brings the rails back. Screenshots of both faces go to
// <build>/screenshots.

#include "catalog_view_fixture.h"
#include "test_paths.h"

#include "core/catalog/search/search_query_state.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/media/trending/trending_providers.h"
#include "core/models/credential_notifier.h"
#include "core/storage/local_storage.h"
#include "features/home/home_services.h"
#include "shared/home/home_rail_sources.h"
#include "shared/theme/app_theme.h"

#include <QDir>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Walks depth first and returns the first visible match. isVisible() is false under a hidden
// parent as well, so a null result can stand for "not shown" in the negative checks.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Looks at every seventh pixel both ways, so a 1280 x 720 image gives 183 x 103 samples. A blank
// page yields one colour, which is why the callers ask for more than ten.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

// Supplies two fixed rails in place of computed ones. Their ids start at 301 and 401, clear of the
// trending shows' 1 to 5 and the catalog films' 1 to 12.
class StandInRails final : public HomeRailSources {
public:
    HomeTitleRows becauseYouWatched(Scope &) override
    {
        HomeTitleRow row;
        row.label = QStringLiteral("Alpha Heist");
        for (int i = 1; i <= 4; ++i)
            row.movies.append(movieIn(300 + i, QStringLiteral("Recommended %1").arg(i)));
        return {false, {row}, {}};
    }
    HomeTitleRows genreRows(Scope &) override
    {
        HomeTitleRow row;
        row.label = QStringLiteral("Drama");
        // The flag goes together with filling series instead of movies; the row above leaves it at
        // its default.
        row.isSeries = true;
        for (int i = 1; i <= 4; ++i)
            row.series.append(seriesIn(400 + i, QStringLiteral("Drama show %1").arg(i)));
        return {false, {row}, {}};
    }
};

} // namespace

// Takes one home page through its faces in a single run: rails, search results, rails again, then
// the message for a missing playlist. The catalog, trending and rail providers are overridden and
// a history record is stored before the page is created; after that the test changes only the
// shared search query and the credential and watches the page follow. The order counts, because
// each stage starts from the state the last one left. Faces are told apart by object name, and
// sampled screenshots show that the first two were really painted.
class TestGuiHomeScreen : public QObject {
    Q_OBJECT

    QQuickWindow *m_window = nullptr;

    QQuickItem *find(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // Saves the picture and also returns it, so the caller can count colours in the very image
    // that was written.
    QImage screenshot(const QString &name) const
    {
        const QImage image = m_window->grabWindow();
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

private Q_SLOTS:
    void railsThenSearchAndBack()
    {
        AppTheme::setLight(false);
        CatalogViewFixture fixture;
        QVERIFY(fixture.open());
        Scope &scope = fixture.scope();

        QList<MatchedTrendingShow> shows;
        for (int i = 1; i <= 5; ++i) {
            TmdbShow show;
            show.id = i;
            show.name = QStringLiteral("Trending show %1").arg(i);
            // The show and its catalog series share a name and a number, as a matched pair would.
            shows.append({show, seriesIn(i, show.name)});
        }
        scope.override(trending_keys::matchedShows,
            new MatchedTrendingShowsProvider(
                [shows](ViewRun) -> QCoro::Task<QList<MatchedTrendingShow>> { co_return shows; }));
        scope.override(kHomeRailSourcesKey, new StandInRails);
        QList<Movie> catalog;
        // Twelve films all contain "ab", more than the ten a search rail shows, so the "See all"
        // card has a reason to appear.
        for (int i = 1; i <= 12; ++i)
            catalog.append(movieIn(i, QStringLiteral("Abba film %1").arg(i)));
        scope.override(catalog_view_keys::allMovies,
            new MovieListProvider([catalog](ViewRun) -> QCoro::Task<QList<Movie>> { co_return catalog; }));
        // With no series and no live streams, films are all the catalog has for the search to
        // find.
        scope.override(catalog_view_keys::allSeries,
            new SeriesListProvider([](ViewRun) -> QCoro::Task<QList<Series>> { co_return QList<Series> {}; }));
        scope.override(catalog_view_keys::allLiveStreams,
            new LiveListProvider([](ViewRun) -> QCoro::Task<QList<StreamItem>> { co_return QList<StreamItem> {}; }));
        // Progress of 0.42 marks the film as begun but not finished, which is what the
        // continue-watching rail needs.
        const QVariantMap watched {{QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("id"), 7},
            {QStringLiteral("name"), QStringLiteral("Watched film")}, {QStringLiteral("progress"), 0.42},
            {QStringLiteral("lastPositionMs"), 120000}, {QStringLiteral("ext"), QStringLiteral("mp4")}};
        // The record's key is the profile, a bar and the entry's own key. It is written before the
        // page exists, so the history already holds it when the rail first asks.
        testing::CatalogFixtureFiles::box(fixture.storage(), box_names::watchHistory)
            ->putNow(kViewProfile + QLatin1Char('|') + WatchHistoryNotifier::entryKey(watched), watched);

        HomeServices services(scope);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(
            &engine, QUrl::fromLocalFile(orvanel::testing::sourcePath(u"/tests/features/home/qml/HomeWindow.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{QStringLiteral("services"), QVariant::fromValue(&services)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        m_window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));

        // The rails, one after another.
        QTRY_VERIFY(find(QStringLiteral("homeFace")));
        QTRY_VERIFY(find(QStringLiteral("homeTrendingSeriesRow")));
        QTRY_VERIFY(find(QStringLiteral("homeContinueWatchingRow")));
        QTRY_VERIFY(find(QStringLiteral("homeRows_becauseYouWatched")));
        QTRY_VERIFY(find(QStringLiteral("homeRows_genre")));
        QTest::qWait(300);
        QVERIFY(distinctColours(screenshot(QStringLiteral("home_rails"))) > 10);

        // A search: the movie group, full, with its "See all" card.
        appSearchQueryProvider(scope)->set(QStringLiteral("ab"));
        QTRY_VERIFY(find(QStringLiteral("homeSearchFace")));
        // Ten cards and the "See all" card after them (built lazily, past the window's edge).
        QTRY_VERIFY(find(QStringLiteral("home-search-movies-rail")));
        // Reads the rail's item count, not the cards built so far: ten films and "See all" make 11
        // even while the last ones lie outside the window.
        QTRY_COMPARE(find(QStringLiteral("home-search-movies-rail"))->property("count").toInt(), 11);
        // The search face must replace the rails, not lie over them.
        QVERIFY(!find(QStringLiteral("homeFace")));
        QTest::qWait(300);
        QVERIFY(distinctColours(screenshot(QStringLiteral("home_search"))) > 10);

        // Clearing it brings the rails back.
        appSearchQueryProvider(scope)->set(QString());
        QTRY_VERIFY(find(QStringLiteral("homeFace")));
        QTRY_VERIFY(find(QStringLiteral("homeContinueWatchingRow")));

        // A playlist: no first step. Without one, the same first step as the catalog tabs.
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(QStringLiteral("http://panel.test"), QStringLiteral("u"), QStringLiteral("p")));
        // Gives a message that should not appear 50 ms to do so before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!find(QStringLiteral("noPlaylistMessage")));
        int dialogs = 0;
        // Set while the page is already running, so the page must look the function up at the time
        // of the call.
        services.openPlaylistDialog = [&dialogs](QQuickItem *) { ++dialogs; };
        // An empty credential is how the page learns that there is no playlist.
        credentialProvider(scope)->set(std::nullopt);
        QTRY_VERIFY(find(QStringLiteral("noPlaylistMessage")));
        QTest::qWait(300);
        screenshot(QStringLiteral("home_no_playlist"));
        // The QML action is read from the property as a script value and called directly, without
        // going through a button.
        QJSValue action = find(QStringLiteral("noPlaylistMessage"))->property("action").value<QJSValue>();
        QVERIFY(action.isCallable());
        action.call();
        // No wait is needed, as the call runs the function before it returns.
        QCOMPARE(dialogs, 1);
        // The window dies with root at the end of this function, but the member lives on, so it is
        // cleared here to leave no dangling pointer.
        m_window = nullptr;
    }
};

QTEST_MAIN(TestGuiHomeScreen)
#include "tst_gui_home_screen.moc"
