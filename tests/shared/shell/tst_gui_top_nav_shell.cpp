// The navigation shell in a real window over the routed pages, against the Xtream stand-in
// refusing connections: four tabs that keep their branches (screenshots at 1280 and 800 px),
// the search control widening and handing on, the avatar's drawer switching profile in place,
// and the "Playlist unreachable" bubble shrinking to its badge.

#include "core/api/playlist_health.h"
#include "core/catalog/search/search_query_state.h"
#include "core/lifecycle/app_foreground_gate.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "qml_test_support.h"
#include "routed_window.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/top_nav/shell_status_pills.h"
#include "shell_fixture.h"
#include "test_paths.h"
#include "xtream_catalog.h"
#include "xtream_stand_in.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// All tests share one window, router and set of services, built in initTestCase, and Qt Test runs
// them in the order they are declared. Each one therefore has to leave the window at 1280 px, the
// theme dark and the drawer closed for the next. The activation log is not reset between tests
// either.
class TopNavShellGuiTest : public QObject {
    Q_OBJECT

    FakeClock healthClock; // outlives the scope's monitor
    ShellFixture f;
    XtreamStandIn xtream {XtreamCatalog::small()};
    // Deleted by hand in cleanupTestCase, since the QML objects have to go first.
    QQmlEngine *engine = nullptr;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;

    // Searches from the window's content item on every call, so it sees items created or removed
    // since the last one. The tests take a null result as "not shown", which is why they wait on
    // find() itself when something has to appear or vanish.
    QQuickItem *find(const QString &name) const { return RoutedWindow::find(window->contentItem(), name); }
    // Gives scene coordinates, which are what the QTest mouse functions expect for a window. The
    // point holds for the item's present position, so it is worked out anew before a click; an
    // item 36 px wide is hit 18 px from its left edge.
    QPoint centre(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // The pictures are for looking at; no test compares them with a stored one.
    void screenshot(const QString &name) const
    {
        const QImage image = window->grabWindow();
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    // Runs once before the tests; if a check fails here, Qt Test runs none of them. The services,
    // the health monitor and the credential are put in place before the QML is created, so the
    // shell meets them from its first binding.
    void initTestCase()
    {
        AppTheme::setLight(false);
        QVERIFY(f.open());
        QVERIFY(xtream.listen());
        xtream.refuseAfter(0);
        Scope &scope = *f.env.scope;
        // The provider's health on fake time: the probes go to the refusing stand-in.
        auto *monitor = new PlaylistHealthMonitor(*credentialProvider(scope), appForegroundGateProvider(), healthClock,
            [this](Credential credential) { return probePlaylistHealth(std::move(credential), healthClock); });
        // Replaced before the credential is set and the window built, so whatever asks for the
        // provider from then on gets the monitor that runs on healthClock.
        scope.override(QStringLiteral("playlistHealthMonitorProvider"), monitor);
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(xtream.serverUrl(), QStringLiteral("demo"), QStringLiteral("orvanel")));
        // The activation the drawer starts: the chosen profile becomes the open one.
        f.services->setActivateProfile([this](QPointer<QObject>, ViewerProfile profile) -> QCoro::Task<> {
            // Replaces the activation the fixture installed, which would wait for a second of fake
            // time. The id is logged and the profile made active before the call returns.
            f.activations.append(profile.id);
            activeProfileIdProvider(*f.env.scope)->activate(profile.id, *f.env.local);
            // The outer lambda is no coroutine, so it returns a task that is already finished. The
            // inner one captures nothing and leaves no reference behind.
            return []() -> QCoro::Task<> { co_return; }();
        });

        engine = new QQmlEngine(this);
        QString error;
        // Both objects are declared required in the QML, so they are passed as initial properties;
        // setting them after creation would be too late. The window receives plain pointers and
        // the fixture keeps ownership. The view is bound to the window's size, so a resize in a
        // test reaches the shell.
        root = createQml(*engine, R"(
import QtQuick
import QtQuick.Window
import Orvanel.Shared
import OrvanelTV

Window {
    id: window
    required property AppRouter router
    required property TopNavShellServices services
    width: 1280
    height: 720
    visible: true
    color: AppTheme.background
    RouterView {
        width: window.width
        height: window.height
        router: window.router
        shellServices: window.services
    }
    AppSnackBar { }
}
)",
            &error,
            {{QStringLiteral("router"), QVariant::fromValue(f.router.get())},
                {QStringLiteral("services"), QVariant::fromValue(f.services.get())}});
        QVERIFY2(root, qPrintable(error));
        window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(find(QStringLiteral("tab0")));
        // The whole list is compared: the shell asks for one background refresh, delayed by 1600
        // ms, and a second start would fail the test as well.
        QTRY_COMPARE(f.refresh->starts, QList<qint64> {1600});
    }

    void cleanupTestCase()
    {
        // The window goes first: it was created by the engine and still points at the router and
        // services.
        root.reset();
        delete engine;
        engine = nullptr;
    }

    // Clicks home, live, vod and home again, following the router's path, then narrows the window
    // until the labels disappear.
    void tabsSwitchAndKeepTheirBranches()
    {
        for (int i = 0; i < 4; ++i)
            QVERIFY(find(QStringLiteral("tab%1").arg(i)));
        QCOMPARE(find(QStringLiteral("tab0"))->property("selected").toBool(), true);
        QVERIFY(find(QStringLiteral("tab0"))->property("showLabel").toBool());
        QCOMPARE(find(QStringLiteral("tab1"))->property("label").toString(), QStringLiteral("Live"));
        screenshot(QStringLiteral("shell-1280-home"));

        // The click goes to a window position and not to the item, so it also proves that nothing
        // lies over the tab.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("tab1"))));
        QTRY_COMPARE(f.router->path(), QStringLiteral("/live"));
        QTRY_VERIFY(find(QStringLiteral("tab1"))->property("selected").toBool());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("tab2"))));
        QTRY_COMPARE(f.router->path(), QStringLiteral("/vod"));
        // The live branch stays built while another is shown.
        int built = 0;
        // A lambda that calls itself needs a name to capture, hence std::function and the capture
        // by reference.
        std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
            if (item->objectName() == u"routePlaceholder")
                ++built;
            for (QQuickItem *child : item->childItems())
                count(child);
        };
        count(window->contentItem());
        // Home, live and vod have been opened and the fourth tab has not. One placeholder would
        // mean that branches are dropped on leaving, four that all are built at the start.
        QCOMPARE(built, 3);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("tab0"))));
        QTRY_COMPARE(f.router->path(), QStringLiteral("/"));

        // 800 px: icons with tooltips.
        window->resize(800, 600);
        QTRY_VERIFY(!find(QStringLiteral("tab0"))->property("showLabel").toBool());
        // Gives running transitions time to finish before the picture is taken.
        QTest::qWait(300);
        screenshot(QStringLiteral("shell-800-home"));
        // Later tests work with fixed positions for 1280 px, such as the drawer at 1280 - 320 =
        // 960.
        window->resize(1280, 720);
        QTRY_VERIFY(find(QStringLiteral("tab0"))->property("showLabel").toBool());
    }

    // Follows the control from 36 px to 252 px and back, with the query provider as the other end
    // of the text.
    void typingWidensTheSearchAndHandsOn()
    {
        QQuickItem *search = find(QStringLiteral("searchControl"));
        QVERIFY(search);
        QCOMPARE(search->width(), 36.0);
        // The tabs stay where they are while the search widens: a click aimed at one lands on it.
        const QPoint series = centre(find(QStringLiteral("tab3")));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(search));
        // Looks at the tabs 110 ms after the click, while the control may still be widening, and
        // once more at full width; a layout that pushes them aside only for a while would show up
        // here.
        QTest::qWait(110);
        QCOMPARE(centre(find(QStringLiteral("tab3"))), series);
        QTRY_COMPARE(search->width(), 252.0);
        QCOMPARE(centre(find(QStringLiteral("tab3"))), series);
        // Keys are sent to the window and reach whichever item has the focus, so the text arrives
        // only if the click on the control focused its field.
        for (const char key : {'d', 'u', 'n', 'e'})
            QTest::keyClick(window, key);
        // The text is handed on after a pause in typing, and this control runs on real time, so
        // the check has to wait.
        QTRY_COMPARE(appSearchQueryProvider(*f.env.scope)->state(), QStringLiteral("dune"));
        // Moves the pointer off the control, so hovering no longer helps to keep it open.
        QTest::mouseMove(window, QPoint(640, 600));
        QTest::qWait(300);
        QCOMPARE(search->width(), 252.0); // it holds text
        screenshot(QStringLiteral("shell-1280-search"));

        // Emptied elsewhere, the field follows and closes once left.
        appSearchQueryProvider(*f.env.scope)->clear();
        QTRY_COMPARE(find(QStringLiteral("searchField"))->property("text").toString(), QString());
        // The pointer is already away and the text gone; focus is the last thing that holds the
        // control open.
        find(QStringLiteral("searchField"))->setFocus(false);
        QTRY_COMPARE(search->width(), 36.0);
    }

    // Opens the drawer four times: to switch to Bob, to close it with Escape, to check its colour
    // in the light theme, and to click the profile that is already open.
    void avatarOpensTheDrawerAndSwitchesInPlace()
    {
        // Starts away from home, so that a switch which reset the navigation would show in the
        // path.
        f.router->goBranch(1);
        QQuickItem *avatar = find(QStringLiteral("avatarButton"));
        QCOMPARE(find(QStringLiteral("avatarContent"))->property("avatarId").toString(), QStringLiteral("a03"));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(avatar));
        QTRY_VERIFY(find(QStringLiteral("profileDrawer")));
        QQuickItem *panel = find(QStringLiteral("drawerPanel"));
        QCOMPARE(panel->width(), 320.0);
        // The panel slides in, so the test waits for its resting place at 960 px; clicking a tile
        // earlier could miss it.
        QTRY_COMPARE(panel->x(), 1280.0 - 320.0);
        QCOMPARE(find(QStringLiteral("drawerActiveName"))->property("text").toString(), QStringLiteral("Ann"));
        screenshot(QStringLiteral("shell-1280-drawer"));

        QQuickItem *bob = find(QStringLiteral("drawerTile_p2"));
        QVERIFY(bob);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(bob));
        QTRY_VERIFY(!find(QStringLiteral("profileDrawer")));
        QTRY_COMPARE(f.activations, QStringList {"p2"});
        // The profile has changed but the route has not: the shell stays on the live branch.
        QCOMPARE(f.router->path(), QStringLiteral("/live"));
        // Bob's avatar id from the fixture; the avatar button follows the active profile without
        // the window being rebuilt.
        QTRY_COMPARE(find(QStringLiteral("avatarContent"))->property("avatarId").toString(), QStringLiteral("a07"));

        // Escape closes it, as a click on the scrim does.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(avatar));
        QTRY_COMPARE(find(QStringLiteral("drawerPanel"))->x(), 1280.0 - 320.0);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find(QStringLiteral("profileDrawer")));
        // Still the single entry from the switch above, so closing with Escape started no
        // activation.
        QCOMPARE(f.activations, QStringList {"p2"});

        // In the light appearance the panel stays dark glass under its light text.
        AppTheme::setLight(true);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(avatar));
        QTRY_COMPARE(find(QStringLiteral("drawerPanel"))->x(), 1280.0 - 320.0);
        QTest::qWait(300);
        {
            const QImage image = window->grabWindow();
            screenshot(QStringLiteral("shell-1280-drawer-light"));
            QQuickItem *name = find(QStringLiteral("drawerActiveName"));
            // Takes one pixel 30 px below the active name and 4 px in from its left edge. The spot
            // has to be bare panel: an item moved there would be measured instead.
            const QPointF below = name->mapToScene(QPointF(0, name->height() + 30));
            const QColor panelColor = image.pixelColor(int(below.x()) + 4, int(below.y()));
            // Lightness runs from 0 for black to 1 for white, so the limit keeps the panel in the
            // darker half.
            QVERIFY2(panelColor.lightnessF() < 0.45, qPrintable(panelColor.name()));
        }
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find(QStringLiteral("profileDrawer")));
        // The appearance is static state shared by everything in the process, so it is put back
        // before the next check.
        AppTheme::setLight(false);

        // The open profile's tile only closes the drawer.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(avatar));
        QTRY_VERIFY(find(QStringLiteral("drawerTile_p2")));
        QTest::qWait(300);
        // Bob has been the open profile since the first switch, so this is the active tile; a
        // second "p2" in the log would mean he was activated again.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("drawerTile_p2"))));
        QTRY_VERIFY(!find(QStringLiteral("profileDrawer")));
        QCOMPARE(f.activations, QStringList {"p2"});
        // Returns to home, since the next test goes on with the same router.
        f.router->goBranch(0);
    }

    // Runs the provider into an outage on fake time, then lets the bubble age into its badge.
    void unreachableProviderShowsTheBubbleThenTheBadge()
    {
        auto *pills = qobject_cast<ShellStatusPillsModel *>(find(QStringLiteral("statusPillsModel")));
        QVERIFY(pills);
        // The bubble gets a clock of its own: the minutes of fake time spent on probing must not
        // also run down the time until it shrinks.
        FakeClock pillClock;
        pills->setClock(pillClock);
        // The first probe (4 s after the playlist) is the last request the stand-in answers;
        // the next one, 600 s later, and its retry are refused: the provider went silent.
        for (int i = 0; i < 300 && !find(QStringLiteral("health-outage")); ++i) {
            // At most 300 steps of 2.5 s, or 750 s in all. The second probe is due at 4 + 600 =
            // 604 s, reached on step 242, which leaves about 145 s for the retry. The loop ends as
            // soon as the bubble is there.
            healthClock.advance(Millis(2500));
            QTest::qWait(10);
        }
        // Waits once more for an answer still under way after the last step, and fails if the
        // bubble never came.
        QTRY_VERIFY(find(QStringLiteral("health-outage")));
        QTest::qWait(300);
        screenshot(QStringLiteral("shell-1280-unreachable"));
        pillClock.advance(Millis(20000));
        QTRY_VERIFY(find(QStringLiteral("health-outage-badge")));
        // The badge takes the bubble's place; the two are not shown together.
        QVERIFY(!find(QStringLiteral("health-outage")));
        QTest::qWait(300);
        screenshot(QStringLiteral("shell-1280-unreachable-badge"));
    }
};

QTEST_MAIN(TopNavShellGuiTest)
#include "tst_gui_top_nav_shell.moc"
