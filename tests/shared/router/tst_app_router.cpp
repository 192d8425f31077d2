/*
 * Checks the router from the pure redirect rule up to the arguments a player page receives. A
 * location first passes the redirect, which depends on the stored session and the confirmed
 * profile; what remains is matched against the route table and put on a stack of pages above a
 * shell with branches. Player locations are then parsed into typed arguments, where an offline
 * record passed along overrides parts of the query. The fixture owns the session flag and the two
 * notifiers the router reacts to, so tests set the session first, build the router and then change
 * that state to see it move.
 */
#include "core/backend/backend_client.h"
#include "core/observability/observability.h"
#include "core/offline/offline_playback_args.h"
#include "core/profiles/profile_providers.h"
#include "shared/router/app_router.h"
#include "shared/router/player_route.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;

// Test data columns store their values in the meta-type system, so the optional used for the
// series id column is declared to it.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The router is declared last and therefore destroyed first, while the notifiers and the members
// its callbacks read still exist.
struct RouterFixture {
    bool session = false;
    ProfileSessionNotifier gate;
    BackendSessionRevocationNotifier revoked;
    QString liveExtension = QStringLiteral("m3u8");
    std::unique_ptr<AppRouter> router;

    // Builds the router on callbacks that capture this, so the fixture must stay where it is. They
    // read the members at each call: a test can change session later, but the value set before
    // make() decides the first location.
    AppRouter &make()
    {
        router
            = std::make_unique<AppRouter>([this] { return session; }, [this] { return liveExtension; }, gate, revoked);
        return *router;
    }
};

} // namespace

class AppRouterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Lists the redirect rule by state: no session, a session without a confirmed profile, and
    // both. An empty expectation means the location is left as it is.
    void redirect_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("expected"); // empty: stays

        const QString connect = QStringLiteral("/orvanel-connect");
        const QString select = QStringLiteral("/select-profile");
        // No session: everything but the account screen goes there, settings included.
        QTest::newRow("no session, account") << connect << false << false << QString();
        QTest::newRow("no session, select") << select << false << false << connect;
        QTest::newRow("no session, home") << "/" << false << false << connect;
        QTest::newRow("no session, settings") << "/settings" << false << false << connect;
        QTest::newRow("no session, player") << "/player/live/7" << false << false << connect;
        // An unknown path is redirected too, so without a session the viewer never reaches the
        // error page.
        QTest::newRow("no session, unknown") << "/nowhere" << false << false << connect;
        // A session without a confirmed profile.
        QTest::newRow("session, account") << connect << true << false << select;
        // The picker must not redirect to itself, as it is where the other locations of this state
        // are sent.
        QTest::newRow("session, select") << select << true << false << QString();
        QTest::newRow("session, preparing") << "/session-preparing" << true << false << QString();
        QTest::newRow("session, home") << "/" << true << false << select;
        QTest::newRow("session, live") << "/live" << true << false << select;
        QTest::newRow("session, vod") << "/vod" << true << false << select;
        QTest::newRow("session, ai search") << "/ai-search" << true << false << select;
        QTest::newRow("session, player") << "/player/movie/42" << true << false << select;
        // Settings stay open without a confirmed profile, so the profile pages can be reached from
        // the picker before any profile works.
        QTest::newRow("session, settings") << "/settings" << true << false << QString();
        QTest::newRow("session, settings profiles") << "/settings/profiles" << true << false << QString();
        QTest::newRow("session, hidden categories") << "/settings/hidden-categories" << true << false << QString();
        // Confirmed profile.
        QTest::newRow("confirmed, preparing") << "/session-preparing" << true << true << "/";
        // A confirmed profile may return to the picker to choose another one; only the preparing
        // page is passed over to home.
        QTest::newRow("confirmed, select") << select << true << true << QString();
        QTest::newRow("confirmed, home") << "/" << true << true << QString();
        QTest::newRow("confirmed, player") << "/player/movie/42" << true << true << QString();
        // With a session the account screen leads to the picker even when a profile is confirmed,
        // not to home.
        QTest::newRow("confirmed, account") << connect << true << true << select;
    }

    void redirect()
    {
        QFETCH(QString, path);
        QFETCH(bool, session);
        QFETCH(bool, confirmed);
        QFETCH(QString, expected);
        // The rule returns nothing when the location stays, which is mapped to the empty text used
        // in the rows.
        QCOMPARE(redirectRoute(path, session, confirmed).value_or(QString()), expected);
    }

    // Two routers are built, one without and one with a session. Neither needs a go() to have a
    // page: the first location is already settled on construction, and a go() to a disallowed one
    // ends where it started.
    void initialLocationFollowsTheStoredSession()
    {
        RouterFixture without;
        QCOMPARE(without.make().path(), QStringLiteral("/orvanel-connect"));
        QCOMPARE(without.router->screen(), QStringLiteral("OrvanelAccountScreen"));
        without.router->go(QStringLiteral("/settings"));
        QCOMPARE(without.router->path(), QStringLiteral("/orvanel-connect"));

        RouterFixture with;
        with.session = true;
        QCOMPARE(with.make().path(), QStringLiteral("/select-profile"));
        QCOMPARE(with.router->screen(), QStringLiteral("ProfileSelectScreen"));
        with.router->go(QStringLiteral("/orvanel-connect"));
        QCOMPARE(with.router->path(), QStringLiteral("/select-profile"));
        // currentRoute() is a free function without a router argument. Two routers exist here, and
        // it answers with the location of the one moved last.
        QCOMPARE(currentRoute(), std::optional<QString>(QStringLiteral("/select-profile")));
    }

    // Walks one router through the state changes. Confirming opens the app, while resetting the
    // gate or announcing a revoked session has to move the router by itself, without another go().
    void profileConfirmationAndRevocationRerunTheRedirect()
    {
        RouterFixture f;
        f.session = true;
        AppRouter &router = f.make();
        router.go(QStringLiteral("/live"));
        QCOMPARE(router.path(), QStringLiteral("/select-profile"));

        f.gate.confirmSession();
        // The preparing page is left for home as soon as the profile is confirmed, which also puts
        // the shell on top.
        router.go(QStringLiteral("/session-preparing"));
        QCOMPARE(router.path(), QStringLiteral("/"));
        QVERIFY(router.isShellOnTop());
        router.go(QStringLiteral("/vod"));
        QCOMPARE(router.screen(), QStringLiteral("VodScreen"));
        QCOMPARE(router.currentBranchIndex(), 2);

        // Resetting the profile session sends the viewer back to the picker.
        f.gate.resetSession();
        // No navigation was requested here: the router listens to the gate and runs the redirect
        // again for the page it shows.
        QCOMPARE(router.path(), QStringLiteral("/select-profile"));

        f.gate.confirmSession();
        router.go(QStringLiteral("/settings/profiles"));
        QCOMPARE(router.screen(), QStringLiteral("ProfilesSettingsScreen"));
        // Created only now, so the earlier navigations are not counted.
        QSignalSpy pages(&router, &AppRouter::pageChanged);
        // The flag has to change before the signal. The redirect asks for the session while
        // handling it, and would otherwise still find one and keep the settings page.
        f.session = false;
        Q_EMIT f.revoked.notifyRevoked();
        QCOMPARE(router.path(), QStringLiteral("/orvanel-connect"));
        // One change only: the router goes straight to the account screen and does not pass
        // through the picker.
        QCOMPARE(pages.count(), 1);
    }

    // The shell is a single page holding the branches. Switching a branch does not add to the
    // stack, and a page pushed over the shell leaves its branch as it was.
    void shellKeepsBranchesWhilePagesStackOverIt()
    {
        RouterFixture f;
        f.session = true;
        f.gate.confirmSession();
        AppRouter &router = f.make();
        router.go(QStringLiteral("/"));
        // Branch 3 is the series list; the path follows the branch although no location was given.
        router.goBranch(3);
        QCOMPARE(router.path(), QStringLiteral("/series"));
        QCOMPARE(router.currentBranchIndex(), 3);

        router.push(QStringLiteral("/settings"));
        QCOMPARE(router.screen(), QStringLiteral("SettingsScreen"));
        QVERIFY(!router.isShellOnTop());
        // Under the settings page the shell is covered but still in the stack, which is what
        // allows the return to the same branch.
        QVERIFY(router.isShellInStack());
        QVERIFY(router.canPop());
        router.pop();
        QVERIFY(router.isShellOnTop());
        QCOMPARE(router.screen(), QStringLiteral("SeriesScreen"));
        QCOMPARE(router.currentBranchIndex(), 3);
        // The shell is the bottom page, so nothing is left to pop even though a branch was
        // switched before.
        QVERIFY(!router.canPop());

        // With a confirmed profile the redirect lets unknown locations through, and the missing
        // match shows the error screen.
        router.go(QStringLiteral("/nowhere"));
        QCOMPARE(router.screen(), kRouteErrorScreen);
    }

    // A replace swaps the top page's location and extra but keeps the page (its key), so the
    // player screen stays; the pages under it are untouched.
    void replaceKeepsThePage()
    {
        RouterFixture f;
        f.session = true;
        f.gate.confirmSession();
        AppRouter &router = f.make();
        router.go(QStringLiteral("/"));
        router.push(QStringLiteral("/player/live/5?title=One"));
        // The key identifies the page itself and not its location, so it is noted before the
        // replace.
        const int key = router.pageKey();
        QSignalSpy pages(&router, &AppRouter::pageChanged);

        router.replace(QStringLiteral("/player/live/6?title=Two"));
        // The replace is announced although the key stays the same, so listeners learn that the
        // arguments are new.
        QCOMPARE(pages.count(), 1);
        QCOMPARE(router.pageKey(), key);
        // The arguments come from the new location: id 6 and title "Two" instead of 5 and "One".
        QCOMPARE(router.playerArgs().value(QStringLiteral("id")).toString(), QStringLiteral("6"));
        QCOMPARE(router.playerArgs().value(QStringLiteral("title")).toString(), QStringLiteral("Two"));
        QVERIFY(router.canPop());
        router.pop();
        // One pop from the replaced player returns to home, so the replace added no page.
        QCOMPARE(router.path(), QStringLiteral("/"));

        // A pushed page is a new page, even at the same location.
        router.push(QStringLiteral("/player/live/6?title=Two"));
        QVERIFY(router.pageKey() != key);

        // A location the redirect turns away replaces the whole stack.
        f.gate.resetSession();
        QCOMPARE(router.path(), QStringLiteral("/select-profile"));
        router.replace(QStringLiteral("/player/live/7"));
        QCOMPARE(router.path(), QStringLiteral("/select-profile"));
        // The redirect left a single page: neither the player nor home remains below the picker.
        QVERIFY(!router.canPop());
    }

    // Compares the complete table in order, so adding, removing or moving a route also needs a
    // change here.
    void routeTableOrder()
    {
        QStringList patterns;
        for (const RouteEntry &entry : routeTable())
            patterns << entry.pattern;
        QCOMPARE(patterns,
            QStringList({"/orvanel-connect", "/select-profile", "/session-preparing", "/", "/live", "/vod", "/series",
                "/ai-search", "/settings", "/settings/hidden-categories", "/settings/profiles", "/player/:type/:id"}));
        // Branch numbers are fixed positions, and 0 and 1 are checked here; other tests rely on 2
        // for movies and 3 for series.
        QCOMPARE(AppRouter::branchScreen(0), QStringLiteral("HomeScreen"));
        QCOMPARE(AppRouter::branchScreen(1), QStringLiteral("LiveScreen"));
        // Settings children are routes of their own, matched exactly.
        QCOMPARE(matchRoute(RouteLocation::parse(QStringLiteral("/settings/other"))).entry, nullptr);
        // The player pattern needs both a type and an id; a location with the type alone matches
        // nothing.
        QCOMPARE(matchRoute(RouteLocation::parse(QStringLiteral("/player/movie"))).entry, nullptr);
    }

    // Each row gives a raw location and the arguments the player must receive. The rows show the
    // defaults for missing or malformed values and how escapes are decoded in the path and in the
    // query.
    void playerParameters_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("poster"); // "<none>" for none
        QTest::addColumn<qint64>("resume");
        QTest::addColumn<std::optional<qint64>>("seriesId");
        QTest::addColumn<bool>("pinSource");
        QTest::addColumn<bool>("extFromHistory");

        const QString none = QStringLiteral("<none>");
        const std::optional<qint64> noSeries;
        // Without an ext the type decides: a movie falls back to "ts", while live takes the stored
        // setting in the next row.
        QTest::newRow("movie without query") << "/player/movie/42"
                                             << "movie"
                                             << "42"
                                             << "ts"
                                             << "" << none << qint64(0) << noSeries << false << false;
        // The "m3u8" comes from the fixture's liveExtension through the router's callback.
        QTest::newRow("live uses the stored default extension")
            << "/player/live/7"
            << "live"
            << "7"
            << "m3u8"
            << "" << none << qint64(0) << noSeries << false << false;
        // An empty ext does not override the default, so a series gets "ts" just as without the
        // parameter.
        QTest::newRow("empty ext counts as absent") << "/player/series/9?ext="
                                                    << "series"
                                                    << "9"
                                                    << "ts"
                                                    << "" << none << qint64(0) << noSeries << false << false;
        // Covers all parameters at once. "%2012%20" decodes to 12 with a space on either side,
        // which is trimmed before it is read as a number.
        QTest::newRow("full query")
            << "/player/series/77?ext=mkv&title=The+Show%20S01&poster=http%3A%2F%2Fimg%2Fp.jpg&resume=12500"
               "&seriesId=%2012%20&pinSource=1&extFromHistory=1"
            << "series"
            << "77"
            << "mkv"
            << "The Show S01"
            << "http://img/p.jpg" << qint64(12500) << std::optional<qint64>(12) << true << true;
        // A number must be valid as a whole: "12s" gives the default 0 and not 12, and "abc" gives
        // no series id.
        QTest::newRow("malformed resume and series id") << "/player/movie/5?resume=12s&seriesId=abc"
                                                        << "movie"
                                                        << "5"
                                                        << "ts"
                                                        << "" << none << qint64(0) << noSeries << false << false;
        // "true" and "yes" do not set the flags. The row also shows that an ext in the query wins
        // over the stored live extension.
        QTest::newRow("flags only for the exact text 1") << "/player/live/3?pinSource=true&extFromHistory=yes&ext=ts"
                                                         << "live"
                                                         << "3"
                                                         << "ts"
                                                         << "" << none << qint64(0) << noSeries << false << false;
        // "A+%2B+B" becomes "A + B": plus signs turn into spaces before the escape is decoded,
        // otherwise the real plus would be lost too.
        QTest::newRow("plus in a value is a space, an escaped plus stays")
            << "/player/movie/1?title=A+%2B+B"
            << "movie"
            << "1"
            << "ts"
            << "A + B" << none << qint64(0) << noSeries << false << false;
        // The id is decoded twice: "ab%2520c" first becomes "ab%20c" and then "ab c".
        QTest::newRow("id with escapes is decoded once more") << "/player/movie/ab%2520c"
                                                              << "movie"
                                                              << "ab c"
                                                              << "ts"
                                                              << "" << none << qint64(0) << noSeries << false << false;
        // "50%25" becomes "50%", and the second decoding leaves the single percent sign alone. In
        // the title "%zz" is no valid escape and is kept as text.
        QTest::newRow("malformed escape stays as written")
            << "/player/movie/50%25?title=100%zz"
            << "movie"
            << "50%"
            << "ts"
            << "100%zz" << none << qint64(0) << noSeries << false << false;
        // A negative resume position is passed on as it is, not raised to 0, whereas an empty
        // poster counts as absent.
        QTest::newRow("empty poster is none") << "/player/movie/8?poster=&resume=-3"
                                              << "movie"
                                              << "8"
                                              << "ts"
                                              << "" << none << qint64(-3) << noSeries << false << false;
    }

    // Goes through a whole router instead of the parser alone, so matching, the redirect and the
    // conversion to a map are covered as well. The session is confirmed first, or each location
    // would end at the picker.
    void playerParameters()
    {
        QFETCH(QString, location);
        RouterFixture f;
        f.session = true;
        f.gate.confirmSession();
        AppRouter &router = f.make();
        router.go(location);
        QCOMPARE(router.screen(), QStringLiteral("PlayerScreen"));
        const QVariantMap args = router.playerArgs();
        QTEST(args.value(QStringLiteral("type")).toString(), "type");
        QTEST(args.value(QStringLiteral("id")).toString(), "id");
        QTEST(args.value(QStringLiteral("extension")).toString(), "ext");
        QTEST(args.value(QStringLiteral("title")).toString(), "title");
        QTEST(args.contains(QStringLiteral("poster")) ? args.value(QStringLiteral("poster")).toString()
                                                      : QStringLiteral("<none>"),
            "poster");
        QTEST(args.value(QStringLiteral("resumeMs")).toLongLong(), "resume");
        // The map leaves out the series id when there is none, so the optional is rebuilt from the
        // presence of the key; reading it directly would give 0.
        const std::optional<qint64> seriesId = args.contains(QStringLiteral("seriesId"))
            ? std::optional<qint64>(args.value(QStringLiteral("seriesId")).toLongLong())
            : std::nullopt;
        QTEST(seriesId, "seriesId");
        QTEST(args.value(QStringLiteral("pinSource")).toBool(), "pinSource");
        QTEST(args.value(QStringLiteral("extFromHistory")).toBool(), "extFromHistory");
        // The offline entry exists only when a record was passed with the location.
        QVERIFY(!args.contains(QStringLiteral("offline")));
    }

    // With no path parts and an empty query the type falls back to "live" and the id to "0". Since
    // the type is then live, the extension comes from the callback.
    void missingPathPartsGiveDefaults()
    {
        const PlayerRouteArgs args = readPlayerRouteArgs({}, {}, {}, {}, [] { return QStringLiteral("m3u8"); });
        QCOMPARE(args.type, QStringLiteral("live"));
        QCOMPARE(args.id, QStringLiteral("0"));
        QCOMPARE(args.extension, QStringLiteral("m3u8"));
    }

    // Pushes three player pages, each with a query and an extra that disagree, to show which
    // source wins for which value.
    void offlineExtraWinsOverTheQuery()
    {
        RouterFixture f;
        f.session = true;
        f.gate.confirmSession();
        AppRouter &router = f.make();
        const OfflinePlaybackArgs offline(QStringLiteral("/data/dl/movie_42.mkv"), QStringLiteral("movie"), 42,
            QStringLiteral("Local Title"), QStringLiteral("http://img/local.jpg"), 9000);
        // The query says "Query" and 5 while the record says "Local Title" and 9000, so each value
        // read below tells its source.
        router.push(QStringLiteral("/player/movie/42?ext=mkv&title=Query&poster=http%3A%2F%2Fq&resume=5"),
            QVariant::fromValue(offline));
        QVariantMap args = router.playerArgs();
        QCOMPARE(args.value(QStringLiteral("title")).toString(), QStringLiteral("Local Title"));
        QCOMPARE(args.value(QStringLiteral("poster")).toString(), QStringLiteral("http://img/local.jpg"));
        QCOMPARE(args.value(QStringLiteral("resumeMs")).toLongLong(), 9000);
        // The whole record is handed on too, since the map has no other entry for the local file
        // path.
        QCOMPARE(args.value(QStringLiteral("offline")).value<OfflinePlaybackArgs>(), offline);

        // A record without a poster leaves the query's; an extra of another type is ignored.
        const OfflinePlaybackArgs noPoster(
            QStringLiteral("/data/dl/e.mp4"), QStringLiteral("series"), 7, QStringLiteral("Show - Pilot"), {}, 0);
        router.push(QStringLiteral("/player/series/7?ext=mp4&title=Q&poster=http%3A%2F%2Fq&resume=5"),
            QVariant::fromValue(noPoster));
        args = router.playerArgs();
        QCOMPARE(args.value(QStringLiteral("poster")).toString(), QStringLiteral("http://q"));
        // A resume position of 0 in the record still beats the 5 in the query. Only the poster
        // falls back when the record has none.
        QCOMPARE(args.value(QStringLiteral("resumeMs")).toLongLong(), 0);

        // A plain string as extra is no record, so title and resume come from the query and no
        // offline entry appears.
        router.push(QStringLiteral("/player/movie/42?title=Query&resume=5"), QVariant(QStringLiteral("not a record")));
        args = router.playerArgs();
        QCOMPARE(args.value(QStringLiteral("title")).toString(), QStringLiteral("Query"));
        QCOMPARE(args.value(QStringLiteral("resumeMs")).toLongLong(), 5);
        QVERIFY(!args.contains(QStringLiteral("offline")));
    }

    // Writes a location from values full of characters with a meaning in URLs, then parses it
    // again; writer and reader have to agree on the escaping.
    void writerRoundTrips()
    {
        PlayerRouteRequest request;
        request.type = QStringLiteral("series");
        // The slash inside the id has to be written as "%2F"; left as it is, it would split the
        // path into one part too many for the player pattern.
        request.id = QStringLiteral("9 1/2");
        request.extension = QStringLiteral("mkv");
        // An unescaped "&" would end the title and a bare "+" would come back as a space, so both
        // must be escaped for the title to survive.
        request.title = QStringLiteral("Tom & Jerry + friends ?=%");
        request.poster = QStringLiteral("http://img.test/p.jpg?w=300&h=450");
        request.resumeMs = 61000;
        request.seriesId = 12;
        request.pinSource = true;
        request.extFromHistory = true;
        const QString location = playerRouteLocation(request);
        // Only the start and the end are compared as text; the escaped title and poster in between
        // are checked by reading them back.
        QVERIFY2(location.startsWith(QStringLiteral("/player/series/9%201%2F2?ext=mkv&title=")), qPrintable(location));
        QVERIFY(location.endsWith(QStringLiteral("&resume=61000&seriesId=12&pinSource=1&extFromHistory=1")));

        const RouteLocation parsed = RouteLocation::parse(location);
        const RouteMatch match = matchRoute(parsed);
        QVERIFY(match.entry);
        // No live extension callback is passed: the type is "series" and the location has an ext,
        // so no stored default is needed.
        const PlayerRouteArgs args = readPlayerRouteArgs(
            match.params.value(QStringLiteral("type")), match.params.value(QStringLiteral("id")), parsed.query, {}, {});
        QCOMPARE(args.id, request.id);
        QCOMPARE(args.title, request.title);
        QCOMPARE(args.poster, request.poster);
        QCOMPARE(args.resumeMs, request.resumeMs);
        QCOMPARE(args.seriesId, request.seriesId);
        QVERIFY(args.pinSource && args.extFromHistory);

        PlayerRouteRequest plain;
        plain.type = QStringLiteral("movie");
        plain.id = QStringLiteral("42");
        plain.extension = QStringLiteral("mp4");
        // Title, poster and resume are written even when empty or 0, while the series id and the
        // two flags are left out when not set.
        QCOMPARE(playerRouteLocation(plain), QStringLiteral("/player/movie/42?ext=mp4&title=&poster=&resume=0"));
    }
};

// Pages are checked by screen name only and nothing is drawn, so the application object needs no
// GUI.
QTEST_GUILESS_MAIN(AppRouterTest)
#include "tst_app_router.moc"
