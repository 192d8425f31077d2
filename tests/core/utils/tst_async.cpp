/*
 * Exercises the coroutine helpers for locking, limiting, sharing, cancelling and waiting, each
 * inside a real Qt event loop. QCoro tasks run eagerly up to their first suspension, so the order
 * in which a test creates its tasks is the order in which they queue. Tests either hand a task to
 * runTask and inspect its result, or detach it and poll a local variable that it fills. The
 * closing state and the unhandled-error handler are shared by the whole process, so a test that
 * changes one puts it back before the next test runs.
 */
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/signal_wait.h"
#include "test_support.h"

#include <QScopeGuard>
#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;

namespace {

// The guard lives in the coroutine frame, so both a normal end and the throw release the mutex,
// after ":out" is logged. References must outlive the task; name is taken by value because the
// frame keeps it across suspensions.
QCoro::Task<> holdMutex(AsyncMutex &mutex, QStringList &log, QString name, Clock &clock, int ms, bool fail = false)
{
    auto guard = co_await mutex.lock();
    log << name + QStringLiteral(":in");
    co_await sleepFor(clock, Millis(ms));
    log << name + QStringLiteral(":out");
    if (fail)
        throw AppException(QStringLiteral("boom"));
}

// Samples running() right after the slot is granted, the moment at which the count can have grown,
// so peak ends as the highest number of simultaneous holders. The short sleep keeps the slot
// occupied while later callers queue.
QCoro::Task<> useGate(AsyncGate &gate, QStringList &log, QString name, int &peak, bool priority = false)
{
    auto slot = co_await gate.acquire(priority);
    log << name;
    peak = std::max(peak, gate.running());
    co_await sleepFor(Clock::system(), Millis(5));
}

QCoro::Task<bool> waitForNameChange(QObject *sender)
{
    // The wait is a named local so that it stays in the coroutine frame until the signal or the
    // sender's destruction ends it.
    SignalWait changed = nextSignal(sender, &QObject::objectNameChanged);
    co_return co_await changed;
}

// Awaiting one task after another does not serialise them, as they are already running when they
// arrive here. The vector is taken by value so the frame owns the tasks until the last one ends.
QCoro::Task<> all(std::vector<QCoro::Task<>> tasks)
{
    for (auto &t : tasks) {
        // Errors are dropped per task, so one that throws does not keep the later ones from being
        // awaited.
        try {
            co_await std::move(t);
        } catch (...) {
        }
    }
}

} // namespace

class AsyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mutexIsFifoAndReleasedOnThrow()
    {
        AsyncMutex mutex;
        QStringList log;
        std::vector<QCoro::Task<>> tasks;
        // This call takes the free lock before it returns, so the next two have to queue behind
        // it.
        tasks.push_back(holdMutex(mutex, log, QStringLiteral("a"), Clock::system(), 10, /*fail=*/true));
        tasks.push_back(holdMutex(mutex, log, QStringLiteral("b"), Clock::system(), 1));
        tasks.push_back(holdMutex(mutex, log, QStringLiteral("c"), Clock::system(), 1));
        // Only "b" and "c" count as waiting; the holder does not.
        QCOMPARE(mutex.waiting(), 2);
        QVERIFY(runTask(all(std::move(tasks))).ok());
        // The ":in" and ":out" marks would interleave if two holders overlapped. "b:in" following
        // "a:out" also shows that the throw in "a" released the lock.
        QCOMPARE(log.join(u' '), QStringLiteral("a:in a:out b:in b:out c:in c:out"));
        QVERIFY(!mutex.isLocked());
    }

    void gateBoundsConcurrencyAndServesPriorityFirst()
    {
        AsyncGate gate(2);
        QStringList log;
        int peak = 0;
        std::vector<QCoro::Task<>> tasks;
        // "1" and "2" take the two slots at once, "3" and "4" queue in that order.
        for (const char *name : {"1", "2", "3", "4"})
            tasks.push_back(useGate(gate, log, QString::fromLatin1(name), peak));
        tasks.push_back(useGate(gate, log, QStringLiteral("p"), peak, /*priority=*/true));
        QVERIFY(runTask(all(std::move(tasks))).ok());
        QCOMPARE(peak, 2);
        // The priority request arrives last but gets the first slot that is freed: 1 and 2 run,
        // then p passes ahead of 3 and 4, which keep their own order.
        QCOMPARE(log.join(u' '), QStringLiteral("1 2 p 3 4"));
        QCOMPARE(gate.running(), 0);
    }

    void singleFlightSharesOneRunAndItsError()
    {
        SingleFlight<int> flight;
        int starts = 0;
        // Counts its starts before suspending, so a second start would be visible even if both
        // runs gave the same value. The sleep keeps the run in flight while the second caller
        // joins.
        auto factory = [&]() -> QCoro::Task<int> {
            ++starts;
            co_await sleepFor(Clock::system(), Millis(5));
            co_return 42;
        };
        auto first = flight.run(factory);
        auto second = flight.run(factory);
        QVERIFY(flight.inFlight());
        QCOMPARE(runTask(std::move(first)).value, 42);
        QCOMPARE(runTask(std::move(second)).value, 42);
        QCOMPARE(starts, 1);

        auto failing = [&]() -> QCoro::Task<int> {
            ++starts;
            co_await sleepFor(Clock::system(), Millis(5));
            throw AppException(QStringLiteral("refresh rejected"));
        };
        // The earlier run has ended, so this call starts a new one and starts goes from 1 to 2;
        // the call after it joins that run. A finished result is not kept for later callers.
        auto a = flight.run(failing);
        auto b = flight.run(failing);
        const auto ra = runTask(std::move(a));
        const auto rb = runTask(std::move(b));
        // Both callers get the same error, although the factory threw only once.
        QCOMPARE(ra.errorText(), QStringLiteral("refresh rejected"));
        QCOMPARE(rb.errorText(), QStringLiteral("refresh rejected"));
        QCOMPARE(starts, 2);
        QVERIFY(!flight.inFlight());
    }

    // A service can go while its run is in flight (the application closing): the run and its
    // waiter still end with the result.
    void singleFlightRunOutlivesItsOwner()
    {
        auto owner = std::make_unique<SingleFlight<int>>();
        auto factory = []() -> QCoro::Task<int> {
            co_await sleepFor(Clock::system(), Millis(5));
            co_return 7;
        };
        auto first = owner->run(factory);
        auto second = owner->run(factory);
        // Both callers are suspended on the sleeping run here, so neither the run nor its waiters
        // may reach back into the destroyed object. The factory captures nothing for the same
        // reason.
        owner.reset();
        QCOMPARE(runTask(std::move(first)).value, 7);
        QCOMPARE(runTask(std::move(second)).value, 7);
    }

    void cancelTokenRunsCallbacksOnce()
    {
        CancelToken token;
        int calls = 0;
        token.onCancel([&] { ++calls; });
        // Adds 100 instead of 1, so a removed callback that still ran could not be mistaken for a
        // repeated call of the first.
        const int removed = token.onCancel([&] { calls += 100; });
        token.disconnect(removed);
        token.cancel();
        // The second cancel must not call the first callback again, hence the count of 1 below.
        token.cancel();
        QCOMPARE(calls, 1);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, token.throwIfCancelled());
        token.onCancel([&] { ++calls; }); // already cancelled: runs at once
        QCOMPARE(calls, 2);
    }

    void detachedErrorsReachTheHandler()
    {
        QString seen;
        setUnhandledTaskErrorHandler([&](std::exception_ptr e, const QString &context) {
            seen = context + QLatin1Char(':') + exceptionText(e);
        });
        auto failing = []() -> QCoro::Task<> {
            // Suspending first makes the throw happen on a later turn, after runDetached has taken
            // the task over.
            co_await yieldToEventLoop();
            throw AppException(QStringLiteral("lost"));
        };
        runDetached(failing(), QStringLiteral("ping"));
        QTRY_COMPARE(seen, QStringLiteral("ping:lost"));
        // The handler refers to the local variable seen, so it has to be replaced before this
        // function returns.
        setUnhandledTaskErrorHandler({});
    }

    void signalWaitEndsWhenTheSenderGoes_data()
    {
        QTest::addColumn<bool>("emitSignal");
        QTest::addColumn<bool>("destroy");
        QTest::addColumn<bool>("signalled");
        QTest::addRow("signal") << true << false << true;
        QTest::addRow("sender destroyed first") << false << true << false;
        // The signal comes first and decides the outcome: deleting the sender before the waiter
        // has resumed does not turn true into false.
        QTest::addRow("signal, then the sender destroyed") << true << true << true;
    }

    void signalWaitEndsWhenTheSenderGoes()
    {
        QFETCH(bool, emitSignal);
        QFETCH(bool, destroy);
        QFETCH(bool, signalled);
        auto *sender = new QObject;
        auto wait = waitForNameChange(sender);
        std::optional<bool> result;
        // The lambda has no captures and gets the task as a parameter, so all that the coroutine
        // needs is in its own frame rather than in a closure. The optional tells "not resumed yet"
        // from a wait that ended with false.
        auto record
            = [](QCoro::Task<bool> task, std::optional<bool> &out) -> QCoro::Task<> { out = co_await std::move(task); };
        runDetached(record(std::move(wait), result), QStringLiteral("wait"));
        if (emitSignal)
            sender->setObjectName(QStringLiteral("changed"));
        if (destroy)
            delete sender;
        // Never inside the emission or the destructor: on a later turn of the loop.
        QVERIFY(!result);
        // Polling runs the event loop, which is where the waiter resumes.
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, signalled);
        // In the rows that destroy the sender it is already gone, so deleting here as well would
        // free it twice.
        if (!destroy)
            delete sender;
    }

    // A wait whose clock goes ends cancelled on a later turn instead of staying suspended for
    // good; at the program's end the process clock's pending timers are dropped the same way.
    void waitsEndWhenTheirClockGoes_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("outcome");
        QTest::addRow("frame drawn") << QStringLiteral("frame") << QStringLiteral("resumed");
        QTest::addRow("frame clock gone") << QStringLiteral("frame clock gone") << QStringLiteral("cancelled");
        QTest::addRow("sleep clock gone") << QStringLiteral("sleep clock gone") << QStringLiteral("cancelled");
        QTest::addRow("program ends") << QStringLiteral("program ends") << QStringLiteral("cancelled");
    }
    void waitsEndWhenTheirClockGoes()
    {
        QFETCH(QString, road);
        QFETCH(QString, outcome);
        // Held by pointer so that a row can destroy the clock while the coroutine is still
        // suspended on it.
        auto frames = std::make_unique<FakeFrameClock>();
        auto clock = std::make_unique<FakeClock>();
        // Called on the spot, so the task is already suspended in its wait when it is stored. The
        // road is copied into the frame, while the clocks are passed by reference because the rows
        // act on those very objects.
        QCoro::Task<> wait = [](QString road, FrameClock &frames, Clock &clock) -> QCoro::Task<> {
            if (road.startsWith(u"frame"))
                co_await NextFrame {frames};
            else if (road == u"program ends")
                co_await sleepFor(Clock::system(), Millis(3600 * 1000));
            else
                co_await sleepFor(clock, Millis(1000));
        }(road, *frames, *clock);
        QString seen;
        // Turns the two possible endings into text. Any other exception leaves seen empty and goes
        // to the unhandled-error handler, so the comparison at the end fails.
        auto record = [](QCoro::Task<> task, QString &out) -> QCoro::Task<> {
            try {
                co_await std::move(task);
                out = QStringLiteral("resumed");
            } catch (const OperationCancelled &) {
                out = QStringLiteral("cancelled");
            }
        };
        runDetached(record(std::move(wait), seen), QStringLiteral("wait"));
        // Nothing has moved a clock or drawn a frame yet, so a result at this point would mean
        // that the wait did not suspend.
        QVERIFY(seen.isEmpty());
        if (road == u"frame")
            frames->frame();
        else if (road == u"frame clock gone")
            frames.reset();
        else if (road == u"sleep clock gone")
            clock.reset();
        else
            finishSuspendedWork();
        // The coroutine resumes on a later turn of the loop, so the outcome is polled for.
        QTRY_COMPARE(seen, outcome);
    }

    // Work parked on each of our waits when the application's close begins ends with
    // OperationCancelled in the turns that follow, while its objects live; a lock or slot
    // handed over on the way is passed on, so the lock and the gate end free.
    void parkedWaitsEndCancelledWhenTheApplicationCloses_data()
    {
        QTest::addColumn<QString>("wait");
        for (const char *wait :
            {"yield", "gate hand-over", "mutex hand-over", "single-flight", "signal", "fake clock", "frame"})
            QTest::addRow("%s", wait) << QString::fromLatin1(wait);
    }
    void parkedWaitsEndCancelledWhenTheApplicationCloses()
    {
        QFETCH(QString, wait);
        // Declared first, so it runs last, after the clocks, the gate, the lock and the flight are
        // destroyed. It also runs when a failed check returns early, which keeps the closing state
        // out of the next row.
        const auto reopen = qScopeGuard([] { endClosing(); });
        FakeClock clock;
        FakeFrameClock frames;
        AsyncGate gate(1);
        AsyncMutex mutex;
        SingleFlight<int> flight;
        QObject sender;
        // Baseline for the final comparison, so that detached tasks left from elsewhere are not
        // counted against this row.
        const int before = liveDetachedTasks();
        // The holder keeps the gate, the lock or the flight until its fake clock moves.
        auto holder = [](AsyncGate &gate, AsyncMutex &mutex, SingleFlight<int> &flight, Clock &clock,
                          QString wait) -> QCoro::Task<> {
            if (wait == u"single-flight") {
                auto run = flight.run([&clock]() -> QCoro::Task<int> {
                    co_await sleepFor(clock, Millis(1000));
                    co_return 1;
                });
                co_await std::move(run);
                co_return;
            }
            // Both start out empty and only one is filled. They are declared outside the branches
            // so that whichever was acquired is held through the sleep below and given back when
            // the coroutine ends.
            AsyncGate::Slot slot;
            AsyncMutex::Guard guard;
            if (wait == u"gate hand-over")
                slot = co_await gate.acquire();
            else
                guard = co_await mutex.lock();
            co_await sleepFor(clock, Millis(1000));
        };
        // The holder is started before the parked task and acquires without suspending, so the
        // parked task finds the gate, lock or flight occupied.
        if (wait.endsWith(u"hand-over") || wait == u"single-flight")
            runDetached(holder(gate, mutex, flight, clock, wait), QStringLiteral("holder"));
        QString seen;
        auto parked = [](QString wait, AsyncGate &gate, AsyncMutex &mutex, SingleFlight<int> &flight, QObject &sender,
                          Clock &clock, FrameClock &frames, QString &seen) -> QCoro::Task<> {
            try {
                if (wait == u"yield") {
                    // A single yield would end within a turn or two, so the loop keeps the task
                    // waiting until the close makes one of its yields throw.
                    for (;;) {
                        auto turn = yieldToEventLoop();
                        co_await std::move(turn);
                    }
                } else if (wait == u"gate hand-over") {
                    auto acquiring = gate.acquire();
                    const AsyncGate::Slot slot = co_await std::move(acquiring);
                } else if (wait == u"mutex hand-over") {
                    auto locking = mutex.lock();
                    const AsyncMutex::Guard guard = co_await std::move(locking);
                } else if (wait == u"single-flight") {
                    // Joins the holder's run, so this factory is not called. Were it called, it
                    // would finish at once and seen would become "resumed".
                    auto run = flight.run([]() -> QCoro::Task<int> { co_return 2; });
                    co_await std::move(run);
                } else if (wait == u"signal") {
                    SignalWait changed = nextSignal(&sender, &QObject::objectNameChanged);
                    co_await changed;
                } else if (wait == u"fake clock") {
                    auto sleeping = sleepFor(clock, Millis(1000));
                    co_await std::move(sleeping);
                } else {
                    co_await NextFrame {frames};
                }
                seen = QStringLiteral("resumed");
            } catch (const OperationCancelled &) {
                seen = QStringLiteral("cancelled");
            }
        };
        runDetached(parked(wait, gate, mutex, flight, sender, clock, frames, seen), QStringLiteral("parked"));
        // Gives the loop real time to resume anything that is not truly parked; the check after it
        // then shows that the task is still waiting.
        QTest::qWait(20);
        QVERIFY(seen.isEmpty());

        beginClosing();
        // A fake clock's time and a frame never come by themselves; the holders' waits end too.
        QVERIFY(settleDetachedTasks(Millis(2000)));
        QCOMPARE(seen, QStringLiteral("cancelled"));
        QCOMPARE(liveDetachedTasks(), before);
        // A slot or lock granted to a task that is being cancelled must not stay with it, or the
        // lock would remain held and the gate would still count one running.
        QVERIFY(!mutex.isLocked());
        QCOMPARE(gate.running(), 0);
        QVERIFY(!flight.inFlight());
    }

    // Once the close has begun, a new sleep ends cancelled on the next turn instead of holding
    // the close up, and a wake-up asked for then runs at once.
    void newWaitsEndAtOnceWhileClosing()
    {
        const auto reopen = qScopeGuard([] { endClosing(); });
        beginClosing();
        QStringList seen;
        auto sleeper = [](QStringList &seen) -> QCoro::Task<> {
            try {
                Clock &clock = Clock::system();
                // An hour is far beyond the 2000 ms allowed for settling, so the sleep can only
                // end in time by being cancelled.
                const Millis hour(3600 * 1000);
                auto sleep = sleepFor(clock, hour);
                co_await std::move(sleep);
            } catch (const OperationCancelled &) {
                seen << QStringLiteral("sleep");
            }
        };
        runDetached(sleeper(seen), QStringLiteral("sleeper"));
        QVERIFY(settleDetachedTasks(Millis(2000)));
        QCOMPARE(seen, QStringList {QStringLiteral("sleep")});
        // A wake-up asked for after the close began runs at once.
        bool woken = false;
        const ClosingWake wake([&woken] { woken = true; });
        QVERIFY(woken);
    }

    void fakeClockFiresTimersInDueOrder()
    {
        FakeClock clock;
        QStringList fired;
        clock.schedule(Millis(600), [&] { fired << QStringLiteral("600"); });
        // Due before the others, so it would be the first entry in the list if cancelling had no
        // effect.
        const auto cancelled = clock.schedule(Millis(100), [&] { fired << QStringLiteral("never"); });
        clock.schedule(Millis(4000), [&] { fired << QStringLiteral("4000"); });
        clock.cancel(cancelled);
        ClockTimer repeating(clock);
        repeating.start(
            Millis(1000), [&] { fired << QStringLiteral("tick"); }, /*repeating=*/true);
        const QDateTime start = clock.now();
        // Due times decide, not the order of scheduling: 600, then the ticks at 1000 and 2000. The
        // next tick at 3000 and the timer at 4000 lie beyond 2500.
        clock.advance(Millis(2500));
        QCOMPARE(fired.join(u' '), QStringLiteral("600 tick tick"));
        QCOMPARE(clock.now(), start.addMSecs(2500));
        repeating.stop();
        // Goes from 2500 to 4500 and so passes 4000. Without the stop, the ticks at 3000 and 4000
        // would be recorded too.
        clock.advance(Millis(2000));
        QCOMPARE(fired.join(u' '), QStringLiteral("600 tick tick 4000"));
    }
};

QTEST_GUILESS_MAIN(AsyncTest)
#include "tst_async.moc"
