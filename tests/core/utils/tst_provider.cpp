/*
 * Tests how a computed provider runs its coroutine, retries a failure, publishes loading, value or
 * error, and reacts to what it watches, and how a scope holder replaces the objects it made. Slots
 * ending in _data fill a table, and the slot of the same name runs once per row. Where a FakeClock
 * is passed in, time moves only through advance(), and the event loop must then turn before
 * results show; hence the QTRY_ macros and processEvents(). Computations capture locals of the
 * test by reference, so those locals are declared before the provider that uses them.
 */
#include "core/api/tmdb/tmdb_service.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/provider.h"
#include "core/utils/provider_retry.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;

namespace {

// Carries an optional status so that one type serves both an answer with a code and a failure that
// has none to report.
class StatusError : public AppException {
public:
    StatusError(std::optional<int> status) : AppException(QStringLiteral("status")), m_status(status) { }
    std::optional<int> httpStatus() const override { return m_status; }

private:
    std::optional<int> m_status;
};

// Builds the exception from plain text because the table rows carry kinds as strings. The status
// is read only for "http". A kind with no branch, such as "network", ends in the
// std::runtime_error at the bottom, so a misspelt kind would be tested as a network failure.
std::exception_ptr errorFor(const QString &kind, int status)
{
    if (kind == QLatin1String("http"))
        return std::make_exception_ptr(StatusError(status));
    if (kind == QLatin1String("nostatus"))
        return std::make_exception_ptr(StatusError(std::nullopt));
    if (kind == QLatin1String("dependency"))
        return std::make_exception_ptr(ProviderDependencyError(QStringLiteral("upstream")));
    if (kind == QLatin1String("tmdbKey"))
        return std::make_exception_ptr(TmdbKeyUnavailable());
    if (kind == QLatin1String("programming"))
        return std::make_exception_ptr(ProgrammingError(QStringLiteral("bug")));
    return std::make_exception_ptr(std::runtime_error("connection refused"));
}

} // namespace

class ProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void retryPolicy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("delays"); // delay per retry count 0, 1, 2; -1 = stop
        // Read by index: the first failure waits 200 ms, the second 400 ms, and at count 2 the
        // policy gives up, which makes three runs in all.
        const QList<int> retried {200, 400, -1};
        const QList<int> never {-1, -1, -1};
        QTest::addRow("404") << "http" << 404 << never;
        QTest::addRow("401") << "http" << 401 << never;
        QTest::addRow("499") << "http" << 499 << never;
        // 408 and 429 are the 4xx codes in this table that are retried; 404, 401 and 499 stop at
        // once.
        QTest::addRow("408") << "http" << 408 << retried;
        QTest::addRow("429") << "http" << 429 << retried;
        QTest::addRow("500") << "http" << 500 << retried;
        // The 0 here only fills the column, since errorFor() ignores the status for this kind. A
        // missing status is treated like a passing fault and retried.
        QTest::addRow("no status") << "nostatus" << 0 << retried;
        QTest::addRow("network") << "network" << 0 << retried;
        QTest::addRow("dependency") << "dependency" << 0 << never;
        QTest::addRow("programming") << "programming" << 0 << never;
        // Nothing was sent: no key will be there on the next try either.
        QTest::addRow("TMDB key unavailable") << "tmdbKey" << 0 << never;
    }
    void retryPolicy()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QList<int>, delays);
        for (int count = 0; count < delays.size(); ++count) {
            const auto delay = appProviderRetry(count, errorFor(kind, status));
            // An empty result means no further try and is mapped to -1 to match the table.
            QCOMPARE(delay ? int(delay->count()) : -1, delays[count]);
        }
    }

    void failingProviderRunsThreeTimesThenPublishesError()
    {
        FakeClock clock;
        int runs = 0;
        ComputedProvider<int> provider(
            [&]() -> QCoro::Task<int> {
                ++runs;
                throw std::runtime_error("offline");
                // Not reached, but the keyword makes the lambda a coroutine. Without it the
                // exception would leave the call itself instead of being held in the task.
                co_return 0;
            },
            nullptr, clock);
        QTRY_COMPARE(runs, 1);
        // A failure with a retry still to come is not published, so the provider goes on loading.
        QVERIFY(provider.isLoading());
        // One millisecond short of the first delay. Turning the event loop afterwards gives a
        // retry that came too early the chance to show itself.
        clock.advance(Millis(199));
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
        clock.advance(Millis(1));
        QTRY_COMPARE(runs, 2);
        // The second delay is counted from the second failure, at 200 ms on the fake clock, so the
        // third run is due at 600 ms.
        clock.advance(Millis(400));
        QTRY_COMPARE(runs, 3);
        QTRY_VERIFY(provider.hasError());
        // Far past either delay: a fourth run, if one had been scheduled, would start here.
        clock.advance(Millis(10000));
        QCoreApplication::processEvents();
        QCOMPARE(runs, 3);
        QVERIFY(!provider.isLoading());
    }

    void staleRunNeverOverwritesNewer()
    {
        FakeClock clock;
        int call = 0;
        ComputedProvider<int> provider(
            [&]() -> QCoro::Task<int> {
                // Taken before the first suspension, so each run keeps its own number however many
                // runs start while it sleeps, and the published value tells which run it came
                // from.
                const int mine = ++call;
                // The first run is slow, the second fast.
                co_await sleepFor(clock, Millis(mine == 1 ? 1000 : 10));
                co_return mine;
            },
            nullptr, clock);
        // Starts the second run while the first is still waiting. The second is due after 10 ms
        // and the first after 1000 ms, so they finish in reverse order.
        provider.refresh();
        clock.advance(Millis(10));
        QTRY_COMPARE(provider.value().value_or(0), 2);
        // The clock now stands at 1010 ms and the first run wakes with the value 1. That result is
        // out of date and must leave the 2 in place.
        clock.advance(Millis(1000));
        QCoreApplication::processEvents();
        QCOMPARE(*provider.value(), 2);
        QVERIFY(!provider.isLoading());
    }

    void keepsPreviousDataWhileReloadingAndRecomputesOnWatchedInput()
    {
        int input = 1;
        ComputedProvider<int> source([&]() -> QCoro::Task<int> { co_return input; });
        // The computation below dereferences source.value(), so the source must hold a value
        // before the dependent provider is created.
        QTRY_VERIFY(source.hasValue());
        ComputedProvider<int> doubled([&]() -> QCoro::Task<int> {
            // Suspends the run so that there is a stretch of loading in which the previous value
            // can be looked at.
            co_await yieldToEventLoop();
            co_return *source.value() * 2;
        });
        doubled.watch(&source);
        QTRY_COMPARE(doubled.value().value_or(0), 2);

        // Changing the variable alone notifies nobody. The refresh of the source reads it and,
        // through watch(), makes the dependent run again: 5 * 2 = 10.
        input = 5;
        source.refresh();
        QVERIFY(doubled.hasValue()); // previous data stays visible while reloading
        QTRY_COMPARE(doubled.value().value_or(0), 10);
    }

    // A computation that declares its input from inside its run, as one waiting for another
    // provider's value does: every change of the input starts one run, however many runs
    // declared it, whether it names the provider or a signal of its sender.
    void watchingFromInsideARunStaysOneDependency_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::addRow("provider") << false;
        QTest::addRow("sender and signal") << true;
    }
    void watchingFromInsideARunStaysOneDependency()
    {
        QFETCH(bool, bySignal);
        ComputedProvider<int> source([]() -> QCoro::Task<int> { co_return 1; });
        QTRY_VERIFY(source.hasValue());
        int runs = 0;
        // The lambda has to name the provider it belongs to, which does not exist yet when the
        // lambda is written, so it goes through this pointer.
        ComputedProvider<int> *self = nullptr;
        ComputedProvider<int> reader(
            [&]() -> QCoro::Task<int> {
                ++runs;
                if (bySignal)
                    self->watch(&source, &ProviderBase::changed);
                else
                    self->watch(&source);
                co_return runs;
            },
            nullptr, Clock::system(), false);
        // Must be set before the first run, because the run dereferences it. The run is therefore
        // started by the explicit refresh() and not left to the constructor.
        self = &reader;
        reader.refresh();
        // Compared without waiting: the computation has no suspension point, so refresh() has
        // carried it out by the time it returns.
        QCOMPARE(runs, 1);
        for (int i = 0; i < 5; ++i) {
            source.refresh();
            QTRY_VERIFY(!source.isLoading());
        }
        // Each refresh of the source tells of its loading and of its value.
        QCOMPARE(runs, 1 + 5 * 2);
    }

    void stayLoadingPublishesNothing()
    {
        ComputedProvider<int> provider([]() -> QCoro::Task<int> {
            throw StayLoading {};
            co_return 0;
        });
        // No signal marks an outcome that does not come, so the test gives the event loop a fixed
        // 20 ms and then checks that neither value nor error was published.
        QTest::qWait(20);
        QVERIFY(provider.isLoading());
        QVERIFY(!provider.hasError());
        QVERIFY(!provider.hasValue());
    }

    // A run that stays loading keeps the previous value, unless that value must not be used.
    void stayLoadingWithoutValueLetsGoOfThePrevious_data()
    {
        QTest::addColumn<bool>("withoutValue");
        QTest::addRow("kept") << false;
        QTest::addRow("let go") << true;
    }
    void stayLoadingWithoutValueLetsGoOfThePrevious()
    {
        QFETCH(bool, withoutValue);
        bool stay = false;
        ComputedProvider<int> provider([&]() -> QCoro::Task<int> {
            if (stay)
                throw StayLoading {withoutValue};
            co_return 7;
        });
        QTRY_VERIFY(provider.hasValue());
        // Attached after the first value has arrived, so it counts only the changes caused by the
        // refresh below.
        QSignalSpy changed(&provider, &ProviderBase::changed);
        stay = true;
        provider.refresh();
        QVERIFY(provider.isLoading());
        QCOMPARE(provider.hasValue(), !withoutValue);
        // One change tells of loading; when the value is let go there is a second one for it.
        QCOMPARE(changed.count(), withoutValue ? 2 : 1);
        // A settled provider never lets go of its value.
        stay = false;
        provider.refresh();
        QTRY_VERIFY(!provider.isLoading());
        provider.forgetValue();
        QCOMPARE(provider.value().value_or(0), 7);
    }

    void rebuildingProfileScopeRecreatesObjects()
    {
        ScopeHolder holder;
        int made = 0;
        // Counts its calls, which shows whether get() built an object or handed out the one it
        // already had under that key.
        auto make = [&](Scope &) {
            ++made;
            return new QObject;
        };
        QObject *first = holder.current().get<QObject>(QStringLiteral("history"), make);
        QCOMPARE(holder.current().get<QObject>(QStringLiteral("history"), make), first);
        QSignalSpy rebuilt(&holder, &ScopeHolder::rebuilt);
        // A QPointer turns null when its object is destroyed, so it can be tested after the
        // rebuild, when the raw pointer must no longer be used.
        QPointer<QObject> watch(first);
        holder.rebuild();
        QCOMPARE(rebuilt.count(), 1);
        // Checked straight after rebuild(), with no turn of the event loop: the old scope's
        // objects are gone by the time the call returns.
        QVERIFY(watch.isNull());
        QObject *second = holder.current().get<QObject>(QStringLiteral("history"), make);
        QVERIFY(second);
        // One call for each scope; the repeated get() added none. The count is compared rather
        // than the two addresses, because a new object may be placed where the freed one was.
        QCOMPARE(made, 2);
    }
};

QTEST_GUILESS_MAIN(ProviderTest)
#include "tst_provider.moc"
