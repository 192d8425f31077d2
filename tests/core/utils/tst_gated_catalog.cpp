/*
 * Checks how the catalog gate limits concurrent jobs, passes freed slots on, reports each job in a
 * "[GATE]" log line and runs computations on another thread. Jobs starts a batch of detached tasks
 * that each stop at a Latch, so a test decides which job ends and when. GateLog captures the lines
 * written meanwhile, and a FakeClock makes waiting times exact where they are compared.
 * Resumptions are queued on the event loop, so a test has to turn the loop, with settle or a QTRY
 * macro, before it looks at the effects of opening a latch.
 */
#include "core/utils/errors.h"
#include "core/utils/gated_catalog.h"
#include "test_support.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <coroutine>
#include <memory>
#include <vector>

using namespace orvanel;
using orvanel::testing::runTask;

namespace {

// Collects the "[GATE]" lines while alive.
class GateLog {
public:
    // Sets the target list before installing the handler, so the first message that arrives
    // already has a place to go. The target is static, so only one GateLog may be alive at a time.
    GateLog()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&GateLog::handle);
    }
    ~GateLog()
    {
        // The former handler goes back before the pointer is cleared, so new messages no longer
        // come here once the list is going away.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines() const
    {
        // Messages may be logged from a worker thread, so the copy is taken under the same mutex
        // that guards appending.
        QMutexLocker lock(&s_mutex);
        return m_lines;
    }

private:
    // Static because Qt takes a plain function pointer, which is why the list is reached through
    // s_lines. Messages of other categories are swallowed while this handler is installed.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        QMutexLocker lock(&s_mutex);
        if (s_lines && qstrcmp(context.category, "orvanel.gate") == 0)
            s_lines->append(message);
    }

    static inline QMutex s_mutex;
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

// A one-shot signal that test jobs wait on.
class Latch {
public:
    void open()
    {
        m_open = true;
        // Takes the list out before resuming, so each handle is resumed exactly once and a
        // repeated open finds nothing. resumeLater keeps the jobs from running inside this call.
        for (auto h : std::exchange(m_waiters, {}))
            resumeLater(h);
    }
    auto operator co_await()
    {
        struct Awaiter {
            Latch &latch;
            // A latch that was opened early does not suspend, so a job that starts afterwards runs
            // straight through.
            bool await_ready() const noexcept { return latch.m_open; }
            void await_suspend(std::coroutine_handle<> h) { latch.m_waiters.push_back(h); }
            void await_resume() const noexcept { }
        };
        return Awaiter {*this};
    }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// A type of its own lets the tests see that a job's exception arrives unchanged and not merely as
// some AppException.
class GateError : public AppException {
public:
    using AppException::AppException;
};

// Runs `count` jobs through `gate` at once; each records its start and waits for its latch.
struct Jobs {
    // The awaiter keeps a reference to its latch, so each latch has its own allocation with a
    // fixed address.
    std::vector<std::unique_ptr<Latch>> latches;
    QList<int> started;
    QList<int> finished;
    // Indexed by job, whereas started and finished grow in the order of events. A null entry means
    // that the job has not failed.
    QList<std::exception_ptr> errors;
    int running = 0;
    int mostRunning = 0;

    QString prefix;

    Jobs(CatalogIsolateGate &gate, int count, int failing = -1, QString labelPrefix = QStringLiteral("job"))
        : prefix(std::move(labelPrefix))
    {
        // All latches and the error list must exist before the first drive call, because a job
        // that gets a slot at once uses its latch within that call.
        for (int i = 0; i < count; ++i)
            latches.push_back(std::make_unique<Latch>());
        errors.resize(count);
        for (int i = 0; i < count; ++i)
            runDetached(drive(gate, i, i == failing), QStringLiteral("gate test"));
    }

    // The coroutine uses this object's members until the job ends, so a Jobs object must outlive
    // every job it has started.
    QCoro::Task<> drive(CatalogIsolateGate &gate, int index, bool fail)
    {
        auto run = gate.run<int>(
            [this, index, fail]() -> QCoro::Task<int> {
                started.append(index);
                mostRunning = std::max(mostRunning, ++running);
                co_await *latches[index];
                // Counted down before the possible throw, so a failing job does not leave the
                // count too high.
                --running;
                if (fail)
                    throw GateError(QStringLiteral("job %1 failed").arg(index));
                co_return index * 10;
            },
            prefix + QString::number(index));
        try {
            const int value = co_await std::move(run);
            if (value != index * 10)
                throw GateError(QStringLiteral("wrong result %1").arg(value));
        } catch (...) {
            errors[index] = std::current_exception();
        }
        // Reached after success and failure alike, so the list shows the order in which callers
        // got their outcome.
        finished.append(index);
    }
};

// Lets queued resumptions run.
void settle()
{
    // One resumption may queue another, so a single pass would not be enough; the jobs held at
    // their latches stay where they are.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestGatedCatalog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void slotsFollowTheProcessorCount_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("slots");
        QTest::addRow("1 processor") << 1 << 1;
        QTest::addRow("3 processors") << 3 << 1;
        QTest::addRow("4 processors") << 4 << 2;
        QTest::addRow("6 processors") << 6 << 2;
        QTest::addRow("7 processors") << 7 << 3;
        QTest::addRow("64 processors") << 64 << 3;
        // Zero stands for a processor count that could not be determined, and still has to give
        // one slot, or no job could ever start.
        QTest::addRow("unknown (0)") << 0 << 1;
    }

    void slotsFollowTheProcessorCount()
    {
        QFETCH(int, processors);
        QFETCH(int, slots);
        CatalogIsolateGate gate(processors);
        QCOMPARE(gate.maxConcurrency(), slots);

        // Eight jobs at once never run more than the slots, and start in arrival order.
        Jobs jobs(gate, 8);
        settle();
        // With 7 processors, for example, three jobs are at their latches and five are queued.
        QCOMPARE(jobs.mostRunning, slots);
        QCOMPARE(gate.active(), slots);
        QCOMPARE(gate.queued(), 8 - slots);
        // Opening one latch at a time, in starting order, lets exactly one job end per round, so
        // the finished count has to be i + 1.
        for (int i = 0; i < 8; ++i) {
            jobs.latches[i]->open();
            QTRY_COMPARE(jobs.finished.size(), i + 1);
        }
        QCOMPARE(jobs.started, QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(jobs.mostRunning, slots);
        QCOMPARE(gate.active(), 0);
        QCOMPARE(gate.queued(), 0);
    }

    void freedSlotPassesToTheOldestWaiter()
    {
        GateLog log;
        FakeClock clock;
        CatalogIsolateGate gate(4, clock);
        Jobs jobs(gate, 3);
        settle();
        QCOMPARE(jobs.started, QList<int>({0, 1}));

        // The younger of the two running jobs ends first, which shows that the waiter gets
        // whichever slot is freed and not a particular one.
        jobs.latches[1]->open();
        QTRY_COMPARE(jobs.finished, QList<int>({1}));
        settle();
        QCOMPARE(jobs.started, QList<int>({0, 1, 2}));
        // The slot went straight to the waiter: still two at work, nobody queued.
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        // active=2 in job1's own line means that job2 already had the slot when the line was
        // written. waited is exactly 0 because job1 never queued.
        static const QRegularExpression line(
            QStringLiteral("^\\[GATE\\] job1 waited=0ms ran=\\d+ms active=2 queued=0$"));
        QVERIFY2(line.match(lines.first()).hasMatch(), qPrintable(lines.first()));

        // A job arriving now queues behind nobody but still waits for a slot.
        Jobs late(gate, 1, -1, QStringLiteral("late"));
        settle();
        QVERIFY(late.started.isEmpty());
        QCOMPARE(gate.queued(), 1);
        // Only "late0" is queued while the fake clock moves, so it waited 40 ms. The clock then
        // stands still until it ends, which gives ran=0ms.
        clock.advance(Millis(40));
        jobs.latches[0]->open();
        QTRY_COMPARE(late.started, QList<int>({0}));
        jobs.latches[2]->open();
        late.latches[0]->open();
        QTRY_COMPARE(gate.active(), 0);
        // One line for each job: job1, job0, job2 and late0.
        QTRY_COMPARE(log.lines().size(), 4);
        const QString lateLine = log.lines().filter(QStringLiteral("[GATE] late0 ")).value(0);
        QVERIFY2(lateLine.startsWith(QStringLiteral("[GATE] late0 waited=40ms ran=0ms")), qPrintable(lateLine));
    }

    void failingJobFreesItsSlotAndLogs()
    {
        GateLog log;
        CatalogIsolateGate gate(2); // one slot
        Jobs jobs(gate, 2, /*failing=*/0);
        settle();
        QCOMPARE(jobs.started, QList<int>({0}));
        jobs.latches[0]->open();
        // The failing job's slot must reach job 1, although the first job left by an exception.
        QTRY_COMPARE(jobs.started, QList<int>({0, 1}));
        QVERIFY(jobs.errors[0]);
        try {
            std::rethrow_exception(jobs.errors[0]);
        } catch (const GateError &e) {
            QCOMPARE(e.message(), QStringLiteral("job 0 failed"));
        } catch (...) {
            QFAIL("the caller must receive the job's own error");
        }
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("[GATE] job0 waited=0ms ran=")),
            qPrintable(log.lines().first()));
        // Job 1 holds the slot by the time the line is written, so the line shows one active job
        // and an empty queue.
        QVERIFY2(log.lines().first().endsWith(QStringLiteral("active=1 queued=0")), qPrintable(log.lines().first()));
        jobs.latches[1]->open();
        QTRY_COMPARE(gate.active(), 0);
        QVERIFY(!jobs.errors[1]);
    }

    void ranCoversTheWholeJob()
    {
        GateLog log;
        CatalogIsolateGate gate(8);
        const auto result = runTask(gate.run<int>(
                                        []() -> QCoro::Task<int> {
                                            // Suspends on the real clock, so a duration taken only
                                            // up to the first suspension would come out near 0
                                            // instead of about 60.
                                            co_await sleepFor(Clock::system(), Millis(60));
                                            co_return 7;
                                        },
                                        QStringLiteral("slow")),
            2000);
        QVERIFY(result.ok());
        QCOMPARE(*result.value, 7);
        static const QRegularExpression ran(
            QStringLiteral("^\\[GATE\\] slow waited=0ms ran=(\\d+)ms active=0 queued=0$"));
        const auto match = ran.match(log.lines().value(0));
        QVERIFY2(match.hasMatch(), qPrintable(log.lines().value(0)));
        // Leaves 5 ms of room below the 60 ms sleep for timer inaccuracy.
        QVERIFY(match.captured(1).toInt() >= 55);
    }

    void computeRunsOffTheCallingThread()
    {
        CatalogIsolateGate gate(4);
        // Shared and const, so the worker can read the list without a copy of its elements and
        // without a lock.
        auto input = std::make_shared<const QList<int>>(QList<int> {1, 2, 3, 4});
        const auto result = runTask(gatedCatalogCompute(
                                        [](std::shared_ptr<const QList<int>> numbers) {
                                            int sum = 0;
                                            for (int n : *numbers)
                                                sum += n;
                                            // Read inside the function, as only there is the
                                            // current thread the worker. Its name is the label
                                            // that was passed in.
                                            return std::make_pair(sum, QThread::currentThread()->objectName());
                                        },
                                        input, QStringLiteral("sum_numbers"), gate),
            5000);
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(result.value->first, 10);
        QCOMPARE(result.value->second, QStringLiteral("sum_numbers"));
        QCOMPARE(gate.active(), 0);
    }

    void computeErrorReachesTheCaller()
    {
        GateLog log;
        CatalogIsolateGate gate(1);
        const auto result
            = runTask(gatedCatalogCompute([](QByteArray text) -> int { throw GateError(QString::fromUtf8(text)); },
                          QByteArray("broken"), QStringLiteral("thrower"), gate),
                5000);
        QVERIFY(result.finished);
        // The exception crosses from the worker to the caller with its type intact, not just its
        // text.
        QVERIFY_THROWS_EXCEPTION(GateError, result.rethrow());
        QCOMPARE(result.errorText(), QStringLiteral("broken"));
        QCOMPARE(gate.active(), 0);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith(QStringLiteral("[GATE] thrower waited=0ms")));
    }

    void processGateIsSizedOnce()
    {
        CatalogIsolateGate &gate = catalogIsolateGate();
        // Compares addresses, so a second gate with equal settings would not pass.
        QCOMPARE(&gate, &catalogIsolateGate());
        const int cpus = QThread::idealThreadCount();
        QCOMPARE(gate.maxConcurrency(), cpus <= 3 ? 1 : cpus <= 6 ? 2 : 3);
    }
};

QTEST_GUILESS_MAIN(TestGatedCatalog)
#include "tst_gated_catalog.moc"
