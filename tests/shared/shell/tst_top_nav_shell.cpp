// The navigation shell's decisions without a window: the drawer's states on a fake frame
// clock and fake time (the generation makes an older opening's or closing's delayed step
// lapse; one drawer action at a time), the widths that change the bar, the active profile's
// avatar, the search field kept in step with the app-wide text, the refresh start, and the
// cards that open nothing while a profile chosen in the drawer opens.

#include "core/catalog/search/search_query_state.h"
#include "shared/widgets/movie_grid_model.h"
#include "shared/widgets/movie_tile_state.h"
#include "shared/widgets/top_nav/nav_search_control.h"
#include "shared/widgets/top_nav_shell/top_nav_shell_model.h"
#include "shell_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// Most tests call makeShell(), which opens a ShellFixture and starts a TopNavShellModel on it,
// then play a list of text steps through run() and compare the model with what the fixture
// recorded: activations, router path and refresh starts. Time and frames move only when a step
// says so, which lets a test stop between a close and its delayed removal. The fixture and the
// model are members, so each test must build what it uses, and cleanup() takes both down after
// each data row.
class TopNavShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> f;
    // Declared after f, so it is also destroyed before it: the model holds plain pointers to the
    // fixture's clock, frame clock and services.
    std::unique_ptr<TopNavShellModel> model;

    // The order matters: clocks and services are set before initState(), which starts work that
    // relies on them. "p1" is the open profile unless a test names another, which is why
    // "choose:p1" in the rows means the profile already open.
    void makeShell(const QString &activeProfile = QStringLiteral("p1"))
    {
        f = std::make_unique<ShellFixture>();
        QVERIFY(f->open(activeProfile));
        model = std::make_unique<TopNavShellModel>();
        model->setClock(&f->clock);
        model->setFrameClock(&f->frames);
        model->setServices(f->services.get());
        model->initState();
        // Using up this frame here means that a "frame" step in a row is the one after the drawer
        // action, not the one that starts the refresh.
        f->frames.frame(); // the shell's first frame
        f->settle();
    }

    // "open", "frame", "dismiss", "wait:<ms>", "choose:<id>", "manage", "pop".
    void run(const QStringList &steps)
    {
        // Needs makeShell() first, since every step uses f or model. The prefixes "wait:" and
        // "choose:" are five and seven characters long, hence mid(5) and mid(7). An unknown step
        // fails the test, so a typing error in a row cannot pass as a step that does nothing.
        for (const QString &step : steps) {
            if (step == u"open")
                model->openProfileDrawer();
            else if (step == u"frame")
                f->frames.frame();
            else if (step == u"dismiss")
                model->dismissProfileDrawer();
            else if (step.startsWith(u"wait:"))
                f->clock.advance(Millis(step.mid(5).toInt()));
            else if (step.startsWith(u"choose:"))
                model->chooseProfile(step.mid(7));
            else if (step == u"manage")
                model->manageProfiles();
            else if (step == u"pop")
                f->router->pop();
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            // Settling after each step, and not once at the end, lets the next step meet the state
            // its predecessor really led to.
            f->settle();
        }
    }

private Q_SLOTS:
    void cleanup()
    {
        // The model goes first because it still points into the fixture. Tests that build neither
        // come through here too, where resetting an empty pointer does nothing.
        model.reset();
        f.reset();
    }

    void drawer_data()
    {
        // Mounted and visible are separate: an opening drawer is mounted one frame before it is
        // visible, and a closing one stays mounted for 220 ms after it stopped being visible.
        // actionQueued covers a choice or "manage" from the tap until its work has ended.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("actionQueued");
        QTest::addColumn<QStringList>("activations");
        QTest::addColumn<QString>("path");

        const QString home = QStringLiteral("/");
        QTest::addRow("opening lays out off-screen first")
            << QStringList {"open"} << true << false << false << QStringList {} << home;
        QTest::addRow("opening slides in after that frame")
            << QStringList {"open", "frame"} << true << true << false << QStringList {} << home;
        // 219 ms after the close is the last millisecond before the removal, so the drawer is
        // still mounted. The next row waits one more and finds it gone. The 100 ms before the
        // close do not count.
        QTest::addRow("open then close within 220 ms: sliding out")
            << QStringList {"open", "frame", "wait:100", "dismiss", "wait:219"} << true << false << false
            << QStringList {} << home;
        QTest::addRow("open then close within 220 ms: removed 220 ms after the close")
            << QStringList {"open", "frame", "wait:100", "dismiss", "wait:220", "frame"} << false << false << false
            << QStringList {} << home;
        // The first close would remove the drawer at 220 ms, which falls 120 ms into the 300 ms
        // wait after the reopening. The drawer must still be there afterwards, so that older step
        // has to lapse.
        QTest::addRow("close then reopen within 220 ms stays mounted")
            << QStringList {"open", "frame", "dismiss", "wait:100", "open", "wait:300", "frame"} << true << true
            << false << QStringList {} << home;
        // Here it is the opening's delayed step that must lapse: the frame that would slide the
        // drawer in comes after the close. Otherwise a drawer already closing would become visible
        // again.
        QTest::addRow("a closing opened before the first frame never slides in")
            << QStringList {"open", "dismiss", "frame", "wait:220", "frame"} << false << false << false
            << QStringList {} << home;
        // The profile is activated once the 220 ms close is over. The queue is still taken at the
        // end of the row because the activation itself needs time in the fixture.
        QTest::addRow("another profile: closed, then activated")
            << QStringList {"open", "frame", "choose:p2", "wait:220", "frame"} << false << false << true
            << QStringList {"p2"} << home;
        // p3 is refused twice, first while the drawer closes and then while p2 is being activated.
        // The last wait lets that activation finish, so the queue is free at the end although p3
        // was never started.
        QTest::addRow("a second choice while the first runs is ignored")
            << QStringList {"open", "frame", "choose:p2", "choose:p3", "wait:220", "frame", "choose:p3", "wait:1000"}
            << false << false << false << QStringList {"p2"} << home;
        // The same steps as in "another profile", followed by an attempt to open. The drawer stays
        // unmounted, so a running switch blocks the opening itself and not just a further choice.
        QTest::addRow("the drawer does not open while a switch runs")
            << QStringList {"open", "frame", "choose:p2", "wait:220", "frame", "open", "frame"} << false << false
            << true << QStringList {"p2"} << home;
        // p1 is already open, so the tap is a plain close: nothing is activated and no action
        // keeps the queue.
        QTest::addRow("the open profile's tile only closes")
            << QStringList {"open", "frame", "choose:p1", "wait:220", "frame"} << false << false << false
            << QStringList {} << home;
        // One millisecond before the close ends the path is still home, though the action already
        // holds the queue.
        QTest::addRow("manage: profile management opens after the close")
            << QStringList {"open", "frame", "manage", "wait:219"} << true << false << true << QStringList {} << home;
        // The action lasts as long as the page it opened, not just until the navigation. That is
        // why the queue is still taken and "open" has no effect; the next row frees it with "pop".
        QTest::addRow("manage: no drawer while the settings page is open")
            << QStringList {"open", "frame", "manage", "wait:220", "frame", "open", "frame"} << false << false << true
            << QStringList {} << QStringLiteral("/settings/profiles");
        QTest::addRow("manage: the drawer opens again once that page closed")
            << QStringList {"open", "frame", "manage", "wait:220", "frame", "pop", "open", "frame"} << true << true
            << false << QStringList {} << home;
    }

    void drawer()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, mounted);
        QFETCH(bool, visible);
        QFETCH(bool, actionQueued);
        QFETCH(QStringList, activations);
        QFETCH(QString, path);

        // Each row starts from a fresh shell with p1 open, so no queue or timer is carried over
        // from the row before.
        makeShell();
        run(steps);
        QCOMPARE(model->isDrawerMounted(), mounted);
        QCOMPARE(model->isDrawerVisible(), visible);
        QCOMPARE(model->isDrawerActionQueued(), actionQueued);
        QCOMPARE(f->activations, activations);
        QCOMPARE(f->router->path(), path);
    }

    void switchStaysOnTheCurrentBranch()
    {
        makeShell();
        model->goBranch(2);
        // The final 1000 ms let the activation end. The checks below thus look at the state after
        // the switch, where the branch chosen before it must still be the current one.
        run({"open", "frame", "choose:p3", "wait:220", "frame", "wait:1000"});
        QCOMPARE(f->activations, QStringList {"p3"});
        QCOMPARE(f->router->currentBranchIndex(), 2);
        QCOMPARE(f->router->path(), QStringLiteral("/vod"));
        QVERIFY(!model->isProfileSwitchRunning());
        QVERIFY(!model->isDrawerActionQueued());
    }

    void failedActivationFreesTheQueue()
    {
        makeShell();
        // The outer lambda is an ordinary function that returns the task of the inner one. The
        // co_return after the throw is never reached, but it makes the inner lambda a coroutine,
        // so the exception travels in the task and appears where the task is awaited, not at the
        // call.
        f->services->setActivateProfile([](QPointer<QObject>, ViewerProfile) -> QCoro::Task<> {
            return []() -> QCoro::Task<> {
                throw std::runtime_error("activation failed");
                co_return;
            }();
        });
        run({"open", "frame", "choose:p2", "wait:220", "frame"});
        // Both flags must be cleared on the failing path as well. If either stayed set, the drawer
        // would refuse to open from then on, which the second run() checks by opening it.
        QVERIFY(!model->isProfileSwitchRunning());
        QVERIFY(!model->isDrawerActionQueued());
        run({"open", "frame"});
        QVERIFY(model->isDrawerVisible());
    }

    // A click on a card queued behind the one on another profile's tile (or made while that
    // profile opens) lands on a card of the profile being closed: it opens nothing until the
    // switch is over.
    void cardsOpenNothingWhileAChosenProfileOpens_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("opens");
        QTest::addRow("the drawer open") << QStringList {"open", "frame"} << true;
        // No time has passed since the choice, so the block begins with the tap itself and not
        // with the activation 220 ms later.
        QTest::addRow("just after another profile was chosen") << QStringList {"open", "frame", "choose:p2"} << false;
        QTest::addRow("while the drawer closes") << QStringList {"open", "frame", "choose:p2", "wait:100"} << false;
        // The fixture's activation is still running after 500 ms and has ended after 1000 ms; the
        // next row differs in that wait alone and expects the card to open.
        QTest::addRow("while the profile opens")
            << QStringList {"open", "frame", "choose:p2", "wait:220", "frame", "wait:500"} << false;
        QTest::addRow("once it opened") << QStringList {"open", "frame", "choose:p2", "wait:220", "frame", "wait:1000"}
                                        << true;
        // Choosing the open profile starts no switch, so the cards keep working after this close.
        QTest::addRow("the open profile's tile only closes")
            << QStringList {"open", "frame", "choose:p1", "wait:220", "frame"} << true;
    }
    void cardsOpenNothingWhileAChosenProfileOpens()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, opens);
        makeShell();
        // The tile is never given the shell model. What the two share is the fixture's scope, so
        // the block has to reach the tile through it.
        VodServices vod(*f->env.scope);
        int opened = 0;
        // Counts openings in place of showing a dialog. The counter and the objects below are
        // local and so end before cleanup() destroys the scope they use.
        vod.showVodDetailDialog = [&](const Movie &, const QList<Movie> &, int) { ++opened; };
        MovieGridModel grid;
        Movie movie;
        movie.streamId = 7;
        movie.name = QStringLiteral("Seven");
        grid.setMovies({movie});
        MovieTileState tile;
        tile.setServices(&vod);
        tile.setGrid(&grid);
        tile.setRow(0);

        run(steps);
        // Called once, after the steps, so 0 or 1 tells whether the tile let this one click
        // through.
        tile.open();
        QCOMPARE(opened, opens ? 1 : 0);
    }

    void widths_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("drawer");
        QTest::addColumn<bool>("labels");
        // 252 is 42 % of 600. The same share of 859 would be 360.78, but from there on the rows
        // expect 320, so the drawer stops growing. The labels have their own limit: off at 859, on
        // at 860.
        QTest::addRow("600") << 600.0 << 252.0 << false;
        QTest::addRow("859") << 859.0 << 320.0 << false;
        QTest::addRow("860") << 860.0 << 320.0 << true;
        QTest::addRow("1000") << 1000.0 << 320.0 << true;
    }

    void widths()
    {
        QFETCH(double, window);
        QFETCH(double, drawer);
        QFETCH(bool, labels);
        // A bare model without fixture or initState() is enough, because both results follow from
        // the window width.
        TopNavShellModel shell;
        shell.setWindowWidth(window);
        QCOMPARE(shell.drawerWidth(), drawer);
        QCOMPARE(shell.showTabLabels(), labels);
    }

    // The capsule's place does not follow the search's width while it widens; it is pulled
    // left only as far as the open search needs.
    void primaryCapsulePlace_data()
    {
        QTest::addColumn<double>("slot");
        QTest::addColumn<double>("closedCapsule");
        QTest::addColumn<double>("x");
        // (1000 - 400) / 2 = 300. The open search still fits to the right of that place, so
        // nothing is pulled.
        QTest::addRow("room for the open search: centred") << 1000.0 << 400.0 << 300.0;
        // The centre would be 150, but from there the open capsule would run past the slot's end.
        // It needs 400 plus a growth of 216, and 700 - 616 = 84.
        QTest::addRow("tight: pulled left to fit it open") << 700.0 << 400.0 << 84.0;
        // 500 - 616 is negative, so the place is held at 0 and the capsule does not start left of
        // its slot.
        QTest::addRow("too narrow: from the slot's start") << 500.0 << 400.0 << 0.0;
    }
    void primaryCapsulePlace()
    {
        QFETCH(double, slot);
        QFETCH(double, closedCapsule);
        QFETCH(double, x);
        const double grow = NavSearchControlModel::kOpenWidth - NavSearchControlModel::kClosedWidth;
        // The capsule contains the search, so both widths grow by the same amount at each step. x
        // must come out equal for closed, half open and fully open, otherwise the capsule would
        // drift while the search widens.
        for (double step : {0.0, 0.25, 0.5, 1.0}) {
            const double search = NavSearchControlModel::kClosedWidth + step * grow;
            QCOMPARE(TopNavShellModel::primaryCapsuleX(slot, closedCapsule + step * grow, search), x);
        }
    }

    void activeProfile_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<quint32>("accent");
        QTest::addColumn<QString>("name");
        // The accents are written as ARGB with full alpha, and the u suffix makes them match the
        // quint32 column.
        QTest::addRow("open profile") << "p2"
                                      << "a07" << 0xFFEF5350u << "Bob";
        QTest::addRow("no open profile") << ""
                                         << "a01" << 0xFF7E57C2u << "";
        // An id that no profile has is treated like no id at all: the same default avatar and
        // accent, and an empty name.
        QTest::addRow("an id not in the list") << "gone"
                                               << "a01" << 0xFF7E57C2u << "";
    }

    void activeProfile()
    {
        QFETCH(QString, active);
        QFETCH(QString, avatar);
        QFETCH(quint32, accent);
        QFETCH(QString, name);
        makeShell(active);
        QCOMPARE(model->avatarId(), avatar);
        QCOMPARE(model->accentColor().rgba(), accent);
        QCOMPARE(model->activeProfileName(), name);
        QCOMPARE(model->hasActiveProfile(), !name.isEmpty());
        int activeRows = 0;
        // Counts the marked rows in the drawer's list. One is expected for a known profile and
        // none otherwise, so the list agrees with hasActiveProfile().
        for (const QVariant &row : model->profiles())
            activeRows += row.toMap().value(QStringLiteral("active")).toBool() ? 1 : 0;
        QCOMPARE(activeRows, name.isEmpty() ? 0 : 1);

        // The drawer follows a change of the open profile.
        activeProfileIdProvider(*f->env.scope)->activate(QStringLiteral("p3"), *f->env.local);
        QCOMPARE(model->avatarId(), QStringLiteral("a11"));
    }

    void searchFollowsTheAppWideText()
    {
        f = std::make_unique<ShellFixture>();
        QVERIFY(f->open());
        AppSearchQueryNotifier *query = appSearchQueryProvider(*f->env.scope);
        // Set before the model exists, which is why makeShell() is not used here: the field has to
        // take over a text that was there before initState().
        query->set(QStringLiteral("dune"));
        model = std::make_unique<TopNavShellModel>();
        model->setFrameClock(&f->frames);
        model->setServices(f->services.get());
        model->initState();
        QCOMPARE(model->searchText(), QStringLiteral("dune"));

        // Handed-on text goes to the app-wide text as typed.
        QSignalSpy replaced(model.get(), &TopNavShellModel::searchControllerReplaced);
        model->setSearchText(QStringLiteral(" Dune 2 "));
        model->handOnSearch(QStringLiteral(" Dune 2 "));
        QCOMPARE(query->state(), QStringLiteral(" Dune 2 "));
        // The text the shell handed on comes back to it as a change of the app-wide state. It
        // equals what the field already holds, so the field must not be replaced while the user is
        // typing in it.
        QCOMPARE(replaced.count(), 0);

        // Emptied elsewhere (the search expiry, a profile switch): the field follows.
        query->clear();
        QCOMPARE(model->searchText(), QString());
        QCOMPARE(replaced.count(), 1);
        // The signal carries the new text as its first argument, here the empty string.
        QCOMPARE(replaced.first().first().toString(), QString());
    }

    void refreshStartsAfterTheFirstFrame()
    {
        // makeShell() would already have used up the first frame, so the model is built by hand to
        // look at the moment before it.
        f = std::make_unique<ShellFixture>();
        QVERIFY(f->open());
        model = std::make_unique<TopNavShellModel>();
        model->setFrameClock(&f->frames);
        model->setServices(f->services.get());
        model->initState();
        // initState() alone must not start the refresh; it waits for the first frame to have been
        // shown.
        QVERIFY(f->refresh->starts.isEmpty());
        f->frames.frame();
        QCOMPARE(f->refresh->starts, QList<qint64> {1600});
        f->frames.frame();
        // Still one start after a second frame, so the start belongs to the first frame and does
        // not repeat.
        QCOMPARE(f->refresh->starts.size(), 1);
    }

    void tabsSwitchBranchesAndKeepThem()
    {
        makeShell();
        QSignalSpy changed(model.get(), &TopNavShellModel::currentBranchIndexChanged);
        model->goBranch(1);
        QCOMPARE(model->currentBranchIndex(), 1);
        model->goBranch(3);
        model->goBranch(1);
        QCOMPARE(f->router->path(), QStringLiteral("/live"));
        // Three calls, each to a branch other than the current one, give three signals. Going back
        // to branch 1 counts as well.
        QCOMPARE(changed.count(), 3);
        model->openSettings();
        QCOMPARE(f->router->path(), QStringLiteral("/settings"));
        // Closes the settings before the next page opens, so the last path comes from
        // openAiSearch() on the shell itself and not on top of the settings.
        f->router->pop();
        model->openAiSearch();
        QCOMPARE(f->router->path(), QStringLiteral("/ai-search"));
    }
};

// This file is a test program of its own with its own main(), so it shares no state with the
// status pill tests.
QTEST_MAIN(TopNavShellTest)
#include "tst_top_nav_shell.moc"
