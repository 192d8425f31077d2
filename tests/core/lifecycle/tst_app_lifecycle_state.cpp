// The lifecycle taken from the application state and the main window: a minimised or
// hidden window counts as hidden, then paused; the start-up's hidden window does not.

#include "core/lifecycle/app_lifecycle_state.h"
#include "shared/platform/app_lifecycle.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace orvanel;

namespace {
// Turns states into words so that a failed comparison prints the two lists in readable form.
QStringList names(const QList<AppLifecycleState> &states)
{
    // Indexed by the number of the enumerator, so the words must stand in the order in which
    // AppLifecycleState declares its values; a state added there needs its word here, or the
    // lookup reads the wrong entry or runs past the end.
    static const char *const text[] = {"resumed", "inactive", "hidden", "paused", "detached"};
    QStringList out;
    for (AppLifecycleState s : states)
        out.append(QString::fromLatin1(text[int(s)]));
    return out;
}
} // namespace

class TestAppLifecycleState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stateFor_data()
    {
        QTest::addColumn<int>("appState");
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<QString>("expected");
        QTest::addRow("active") << int(Qt::ApplicationActive) << true << "resumed";
        QTest::addRow("inactive") << int(Qt::ApplicationInactive) << true << "inactive";
        QTest::addRow("hidden application") << int(Qt::ApplicationHidden) << true << "hidden";
        QTest::addRow("suspended") << int(Qt::ApplicationSuspended) << true << "paused";
        // A window off screen outweighs the application state: even an active application gives
        // paused, where the same state with the window on screen gives resumed.
        QTest::addRow("active, window minimised") << int(Qt::ApplicationActive) << false << "paused";
        QTest::addRow("inactive, window minimised") << int(Qt::ApplicationInactive) << false << "paused";
    }
    void stateFor()
    {
        QFETCH(int, appState);
        QFETCH(bool, onScreen);
        QFETCH(QString, expected);
        QCOMPARE(names({lifecycleStateFor(Qt::ApplicationState(appState), onScreen)}), QStringList {expected});
    }

    void followsTheWindow_data()
    {
        QTest::addColumn<QString>("away");
        QTest::addRow("minimised") << "minimise";
        QTest::addRow("hidden") << "hide";
    }
    void followsTheWindow()
    {
        QFETCH(QString, away);
        AppLifecycle lifecycle;
        // This source is never handed the window itself, yet it has to report paused further down,
        // after only the two lifecycles were told to watch.
        QtAppLifecycleSource forwarded;
        QList<AppLifecycleState> seen;
        QList<AppLifecycleState> told;
        connect(&lifecycle, &AppLifecycle::stateChanged, this, [&](AppLifecycleState s) { seen.append(s); });
        connect(&appLifecycle(), &AppLifecycle::stateChanged, this, [&](AppLifecycleState s) { told.append(s); });
        QList<AppLifecycleState> sourced;
        connect(&forwarded, &AppLifecycleSource::stateChanged, this, [&](AppLifecycleState s) { sourced.append(s); });

        QWindow window;
        window.resize(320, 200);
        lifecycle.watchWindow(&window);
        appLifecycle().watchWindow(&window);
        // The window of a start-up is prepared hidden: that is not a trip to the background.
        QVERIFY(seen.isEmpty());
        // Whether the platform has given the application focus by now is not fixed, so both
        // foreground states are accepted.
        const AppLifecycleState before = lifecycle.state();
        QVERIFY(before == AppLifecycleState::resumed || before == AppLifecycleState::inactive);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!seen.contains(AppLifecycleState::paused));
        // Showing the window may bring changes of its own; dropping them lets the exact list below
        // hold only what going away caused.
        seen.clear();

        if (away == u"minimise")
            window.showMinimized();
        else
            window.hide();
        // The whole list is compared, so hidden must come first, paused second, and no other state
        // may slip in between.
        QTRY_COMPARE(names(seen), (QStringList {"hidden", "paused"}));
        QCOMPARE(lifecycle.state(), AppLifecycleState::paused);
        // Only the last entry counts, because this list was not cleared and may still hold states
        // from the showing.
        QTRY_VERIFY(!sourced.isEmpty() && sourced.last() == AppLifecycleState::paused);

        seen.clear();
        window.showNormal();
        // The wait ends soon after a first change is seen, and the check below does not poll, so
        // the state must be back in the foreground by then.
        QTRY_VERIFY(!seen.isEmpty());
        QVERIFY(lifecycle.state() == AppLifecycleState::resumed || lifecycle.state() == AppLifecycleState::inactive);
        QVERIFY(!told.isEmpty());
        // The shared lifecycle outlives this window, which lies on the stack, so it has to let go
        // of it before the function returns.
        appLifecycle().watchWindow(nullptr);
    }
};

// A QWindow needs a GUI application object, which the guiless variant of this macro would not
// create.
QTEST_MAIN(TestAppLifecycleState)
#include "tst_app_lifecycle_state.moc"
