/*
 * Checks, on a hand-driven clock, how typed search text reaches its debounced copy and when time
 * in the background wipes it. The tests write to the query notifier, advance the clock and read
 * the debounced state, the session flag or the pending timers. The notifiers come from one Scope
 * per test, and the debounced one is built on its first request, so the moment a test first asks
 * for it decides what it sees.
 */
#include "core/catalog/search/search_query_state.h"
#include "core/utils/provider.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;

class SearchQueryStateTest : public QObject {
    Q_OBJECT

private:
    // Has to outlive the scope, because a notifier built there keeps its timer on this clock;
    // cleanup() therefore resets the scope first.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Scope> m_scope;

    AppSearchQueryNotifier *query() { return appSearchQueryProvider(*m_scope); }
    DebouncedCatalogSearchQueryNotifier *debounced() { return debouncedCatalogSearchQueryProvider(*m_scope, *m_clock); }
    SearchQueryExpiry *expiry() { return searchQueryExpiryProvider(*m_scope, *m_clock); }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        m_scope = std::make_unique<Scope>();
    }
    void cleanup()
    {
        m_scope.reset();
        m_clock.reset();
    }

    void debouncedStartsFromTheTypedText()
    {
        query()->set("dune");
        QCOMPARE(debounced()->state(), QStringLiteral("dune"));
    }

    void typingUpdatesOnceAfterThePause()
    {
        QSignalSpy spy(debounced(), &DebouncedCatalogSearchQueryNotifier::changed);
        const QString word = QStringLiteral("alien");
        for (int i = 1; i <= word.size(); ++i) {
            query()->set(word.left(i));
            m_clock->advance(Millis(100));
        }
        // The fifth letter went in at 400 ms and the loop ended at 500 ms, so 100 ms of the pause
        // are already over. Adding 159 gives 259 with no change, and one more reaches the 260 ms
        // that publishes.
        QCOMPARE(spy.count(), 0);
        m_clock->advance(Millis(159));
        QCOMPARE(spy.count(), 0);
        m_clock->advance(Millis(1));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(debounced()->state(), word);
    }

    void whiteSpaceCountsAsText()
    {
        // Built while the query is still empty; built after set() it would start from the two
        // spaces and the debounce would not show.
        debounced();
        query()->set("  ");
        QVERIFY(debounced()->state().isEmpty());
        m_clock->advance(DebouncedCatalogSearchQueryNotifier::kDebounce);
        QCOMPARE(debounced()->state(), QStringLiteral("  "));
    }

    // Emptying the field shows everything at once, and the pending keystroke never lands.
    void emptyingIsImmediate()
    {
        query()->set("al");
        m_clock->advance(Millis(300));
        // First request, so the notifier starts from al without a timer; the timer started by ali
        // is the one the empty text must cancel.
        QCOMPARE(debounced()->state(), QStringLiteral("al"));
        query()->set("ali");
        query()->set("");
        QVERIFY(debounced()->state().isEmpty());
        QVERIFY(!debounced()->hasPendingTimer());
        m_clock->advance(Millis(1000));
        QVERIFY(debounced()->state().isEmpty());
    }

    void sameValuesNotifyNobody()
    {
        QSignalSpy querySpy(query(), &AppSearchQueryNotifier::changed);
        QSignalSpy sessionSpy(searchSessionActiveProvider(*m_scope), &SearchSessionActiveNotifier::changed);
        // Clearing an empty query, the second x and setting the session flag to the value it
        // already has are silent, which leaves one signal from the first x.
        query()->clear();
        query()->set("x");
        query()->set("x");
        searchSessionActiveProvider(*m_scope)->set(false);
        QCOMPARE(querySpy.count(), 1);
        QCOMPARE(sessionSpy.count(), 0);
    }

    // Disposing the notifier cancels its timer.
    void disposalCancelsTheTimer()
    {
        query()->set("a");
        QCOMPARE(m_clock->pendingTimers(), 0); // not built yet: nothing to debounce
        debounced();
        query()->set("ab");
        QCOMPARE(m_clock->pendingTimers(), 1);
        delete debounced();
        QCOMPARE(m_clock->pendingTimers(), 0);
    }

    void expiryAfterTenMinutesInTheBackground_data()
    {
        QTest::addColumn<int>("pausedMs");
        QTest::addColumn<bool>("cleared");
        QTest::addRow("9 min 59 s") << (9 * 60 + 59) * 1000 << false;
        QTest::addRow("exactly 10 min") << 10 * 60 * 1000 << true;
    }
    void expiryAfterTenMinutesInTheBackground()
    {
        QFETCH(int, pausedMs);
        QFETCH(bool, cleared);
        query()->set("matrix");
        searchSessionActiveProvider(*m_scope)->set(true);
        expiry()->didChangeAppLifecycleState(AppLifecycleState::inactive);
        expiry()->didChangeAppLifecycleState(AppLifecycleState::paused);
        m_clock->advance(Millis(pausedMs));
        expiry()->didChangeAppLifecycleState(AppLifecycleState::resumed);
        // Query and session flag fall together: 599000 ms keeps both, 600000 ms clears both.
        QCOMPARE(query()->state().isEmpty(), cleared);
        QCOMPARE(searchSessionActiveProvider(*m_scope)->state(), !cleared);
        QVERIFY(!expiry()->pausedAt());
    }

    void timeCountsFromTheFirstPause()
    {
        query()->set("matrix");
        expiry()->didChangeAppLifecycleState(AppLifecycleState::paused);
        // Six minutes and then four make ten from the first pause; if the second pause restarted
        // the count, four would have passed and the text would stay.
        m_clock->advance(Millis(6 * 60 * 1000));
        expiry()->didChangeAppLifecycleState(AppLifecycleState::paused);
        m_clock->advance(Millis(4 * 60 * 1000));
        expiry()->didChangeAppLifecycleState(AppLifecycleState::resumed);
        QVERIFY(query()->state().isEmpty());
    }

    void resumeWithoutPauseDoesNothing()
    {
        query()->set("matrix");
        searchSessionActiveProvider(*m_scope)->set(true);
        // An hour alone clears nothing: without a recorded pause, resumed has no start to measure
        // from.
        m_clock->advance(Millis(60 * 60 * 1000));
        expiry()->didChangeAppLifecycleState(AppLifecycleState::resumed);
        expiry()->didChangeAppLifecycleState(AppLifecycleState::hidden);
        QCOMPARE(query()->state(), QStringLiteral("matrix"));
        QVERIFY(searchSessionActiveProvider(*m_scope)->state());
    }
};

QTEST_GUILESS_MAIN(SearchQueryStateTest)
#include "tst_search_query_state.moc"
