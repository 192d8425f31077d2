/*
 * Checks how runWhileForeground and AppForegroundGate hold work back while the application is in
 * the background. Each test moves a gate with onBackground and onForeground and passes in an
 * action that counts its runs. The record coroutine copies the action's value or error into an
 * Outcome, which the test reads between turns of the event loop. An enabled gate delays actions in
 * the background and repeats one failed action if the application left the foreground during it; a
 * disabled or null gate lets everything through.
 */
#include "core/lifecycle/app_foreground_gate.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;

namespace {

// Where a started task stands, kept outside the coroutine so steps can be checked between events.
struct Outcome {
    // Set last, so once it is true the value or the error is final.
    bool finished = false;
    std::optional<int> value;
    QString error;
};

// The task is not awaited by the tests: a QCoro coroutine starts at the call and runs to its first
// suspension. It writes through a reference, so the Outcome must live until finished is set. Only
// AppException is caught; another exception would leave finished false.
QCoro::Task<> record(QCoro::Task<int> task, Outcome &outcome)
{
    try {
        outcome.value = co_await std::move(task);
    } catch (const AppException &e) {
        outcome.error = e.message();
    }
    outcome.finished = true;
}

// Used where a test has to show that nothing happened, which QTRY_VERIFY cannot do.
void settle()
{
    // resumeLater hops through zero timers; a few turns deliver every queued resumption.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class AppForegroundGateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A null gate and a disabled one must behave alike, for success and for failure.
    void switchedOffGateRunsAtOnceAndLetsFailuresThrough_data()
    {
        QTest::addColumn<bool>("withGate");
        QTest::addColumn<bool>("fails");
        QTest::addRow("no gate, success") << false << false;
        QTest::addRow("no gate, failure") << false << true;
        QTest::addRow("gate off, success") << true << false;
        QTest::addRow("gate off, failure") << true << true;
    }

    // Neither case may suspend or retry: the outcome is checked right after the call, with no
    // event processed, and a failure reaches the caller after one run.
    void switchedOffGateRunsAtOnceAndLetsFailuresThrough()
    {
        QFETCH(bool, withGate);
        QFETCH(bool, fails);
        AppForegroundGate gate;
        gate.onBackground(); // ignored while off
        QVERIFY(gate.isForeground());
        QCOMPARE(gate.backgroundGeneration(), 0);

        int runs = 0;
        Outcome outcome;
        record(runWhileForeground(withGate ? &gate : nullptr,
                   [&]() -> QCoro::Task<int> {
                       ++runs;
                       if (fails)
                           throw AppException(QStringLiteral("download failed"));
                       co_return 7;
                   }),
            outcome);
        // Nothing waited: the action ran and finished within the call.
        QVERIFY(outcome.finished);
        QCOMPARE(runs, 1);
        if (fails)
            QCOMPARE(outcome.error, QStringLiteral("download failed"));
        else
            QCOMPARE(outcome.value, std::optional<int>(7));
    }

    // The provider returns the same object at each call. As that gate is disabled, onBackground
    // has no effect and waiting for the foreground ends within 100 ms.
    void processGateIsSwitchedOff()
    {
        AppForegroundGate &gate = appForegroundGateProvider();
        QCOMPARE(&gate, &appForegroundGateProvider());
        QVERIFY(!gate.enabled());
        gate.onBackground();
        QVERIFY(gate.isForeground());
        QVERIFY(testing::runTask(gate.waitUntilForeground(), 100).ok());
    }

    // The generation counts moves into the background, not calls: two onBackground calls in a row
    // give 1, and only a return in between makes it 2.
    void movesOnlyBetweenTheTwoStates()
    {
        AppForegroundGate gate(true);
        gate.onForeground(); // already in the foreground: nothing
        QCOMPARE(gate.backgroundGeneration(), 0);
        gate.onBackground();
        gate.onBackground(); // already in the background: no new generation
        QVERIFY(!gate.isForeground());
        QCOMPARE(gate.backgroundGeneration(), 1);
        gate.onForeground();
        gate.onBackground();
        QCOMPARE(gate.backgroundGeneration(), 2);
    }

    void actionWaitsWhileInTheBackground()
    {
        AppForegroundGate gate(true);
        gate.onBackground();
        int runs = 0;
        Outcome outcome;
        record(runWhileForeground(&gate,
                   [&]() -> QCoro::Task<int> {
                       ++runs;
                       co_return 1;
                   }),
            outcome);
        settle();
        QCOMPARE(runs, 0);
        gate.onForeground();
        // The waiting action is resumed through the event loop, not inside onForeground.
        QTRY_VERIFY(outcome.finished);
        QCOMPARE(runs, 1);
        QCOMPARE(outcome.value, std::optional<int>(1));
    }

    // The second row stays in the background, so its rerun has to wait; the third and fourth are
    // back before the failure arrives.
    void failureAfterGoingToTheBackgroundRunsOnceMore_data()
    {
        QTest::addColumn<QString>("during"); // what the application did while the first run was in flight
        QTest::addColumn<bool>("secondFails");
        QTest::addColumn<int>("expectedRuns");
        QTest::addColumn<QString>("expectedError");

        QTest::addRow("stayed in the foreground: fails at once") << "" << false << 1 << "attempt 1 failed";
        QTest::addRow("went to the background: rerun after return") << "background" << false << 2 << "";
        QTest::addRow("went and came back: rerun at once") << "background foreground" << false << 2 << "";
        QTest::addRow("rerun fails too: no third attempt")
            << "background foreground" << true << 2 << "attempt 2 failed";
    }

    void failureAfterGoingToTheBackgroundRunsOnceMore()
    {
        QFETCH(QString, during);
        QFETCH(bool, secondFails);
        QFETCH(int, expectedRuns);
        QFETCH(QString, expectedError);

        AppForegroundGate gate(true);
        FakeClock clock;
        int runs = 0;
        Outcome outcome;
        record(runWhileForeground(&gate,
                   [&]() -> QCoro::Task<int> {
                       // Each run keeps its own number, so the error text and the result tell
                       // which attempt ended.
                       const int attempt = ++runs;
                       co_await sleepFor(clock, Millis(100)); // the download in flight
                       if (attempt == 1 || secondFails)
                           throw AppException(QStringLiteral("attempt %1 failed").arg(attempt));
                       co_return attempt;
                   }),
            outcome);
        QCOMPARE(runs, 1);
        // An empty string gives no moves, because empty parts are skipped.
        for (const QString &move : during.split(u' ', Qt::SkipEmptyParts))
            move == u"background" ? gate.onBackground() : gate.onForeground();
        clock.advance(Millis(100)); // first attempt fails
        // In the rows that came back, the rerun starts here. Its sleep must begin before the clock
        // advances again, or it would not end.
        settle();

        if (!gate.isForeground()) {
            // The failure is held back until the application returns.
            QVERIFY(!outcome.finished);
            QCOMPARE(runs, 1);
            gate.onForeground();
            // Waits for the second run for the same reason: its 100 ms count from its own start.
            QTRY_COMPARE(runs, 2);
        }
        clock.advance(Millis(100)); // second attempt, when there is one
        QTRY_VERIFY(outcome.finished);
        QCOMPARE(runs, expectedRuns);
        QCOMPARE(outcome.error, expectedError);
        if (expectedError.isEmpty())
            QCOMPARE(outcome.value, std::optional<int>(2));
    }

    void waitersResumeInTheOrderTheyCame()
    {
        AppForegroundGate gate(true);
        gate.onBackground();
        QStringList order;
        // Sized up front, as the coroutines hold references to the elements and growth would move
        // them.
        std::vector<Outcome> outcomes(4);
        const QStringList names
            = {QStringLiteral("live"), QStringLiteral("vod"), QStringLiteral("series"), QStringLiteral("epg")};
        for (int i = 0; i < names.size(); ++i) {
            // The name is copied into each action, since i has changed by the time the action
            // runs.
            record(runWhileForeground(&gate,
                       [&, name = names[i]]() -> QCoro::Task<int> {
                           order << name;
                           co_return 0;
                       }),
                outcomes[i]);
        }
        settle();
        QVERIFY(order.isEmpty());
        gate.onForeground();
        QTRY_VERIFY(std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome &o) { return o.finished; }));
        QCOMPARE(order, names);
    }

    // An action without a result goes through the same call and must also run exactly once.
    void voidActionsAreSupported()
    {
        AppForegroundGate gate(true);
        int runs = 0;
        const auto result = testing::runTask(runWhileForeground(&gate, [&]() -> QCoro::Task<> {
            ++runs;
            co_return;
        }));
        QVERIFY(result.ok());
        QCOMPARE(runs, 1);
    }
};

// The gate needs an event loop but no window system, so a core application is enough.
QTEST_GUILESS_MAIN(AppForegroundGateTest)
#include "tst_app_foreground_gate.moc"
