#include "core/catalog/catalog_cold_window.h"
#include "core/utils/provider.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;

Q_DECLARE_METATYPE(ColdCatalogStage)

class CatalogColdWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Scope> m_scope;
    CatalogColdWindowNotifier *window() { return catalogColdWindowProvider(*m_scope); }

private Q_SLOTS:
    void init() { m_scope = std::make_unique<Scope>(); }
    void cleanup() { m_scope.reset(); }

    void startsClosed()
    {
        QCOMPARE(window()->state(), CatalogColdWindowState::closed());
        QVERIFY(!window()->state().stageFor("live"));
    }

    void openLogsAndSetsEveryKind()
    {
        QTest::ignoreMessage(QtInfoMsg, "[COLD] open live,movies,series");
        window()->open(QStringLiteral("p1"), QStringLiteral("p1||0"));
        QVERIFY(window()->isOpen());
        for (const char *kind : {"live", "movies", "series"})
            QCOMPARE(window()->state().stageFor(kind), ColdCatalogStage::downloading);
        QTest::ignoreMessage(QtInfoMsg, "[COLD] mark movies=rawReady");
        window()->mark("movies", ColdCatalogStage::rawReady);
        // Opening again starts over.
        QTest::ignoreMessage(QtInfoMsg, "[COLD] open live,movies,series");
        window()->open(QStringLiteral("p1"), QStringLiteral("p1||0"));
        QCOMPARE(window()->state().stageFor("movies"), ColdCatalogStage::downloading);
    }

    // A stage only moves forward; a call that changes nothing publishes nothing.
    void markOnlyMovesForward()
    {
        QSignalSpy spy(window(), &CatalogColdWindowNotifier::changed);
        window()->mark("live", ColdCatalogStage::rawReady); // closed: nothing
        QCOMPARE(spy.count(), 0);
        window()->open(QStringLiteral("p1"), QStringLiteral("p1||0"));
        window()->mark("series", ColdCatalogStage::canonicalReady); // may jump ahead
        window()->mark("series", ColdCatalogStage::rawReady);
        window()->mark("series", ColdCatalogStage::canonicalReady);
        window()->mark("radio", ColdCatalogStage::downloading); // a new kind is added
        QCOMPARE(spy.count(), 3);
        QCOMPARE(window()->state().stageFor("series"), ColdCatalogStage::canonicalReady);
        QCOMPARE(window()->state().stageFor("radio"), ColdCatalogStage::downloading);
        QTest::ignoreMessage(QtInfoMsg, "[COLD] close");
        window()->close();
        window()->close();
        QCOMPARE(spy.count(), 4);
        QVERIFY(!window()->state().stageFor("series"));
    }

    void predicates_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("stage"); // -1: kind without entry
        QTest::addColumn<bool>("raw");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("hides");
        QTest::addRow("closed") << false << 0 << false << false << false;
        QTest::addRow("downloading") << true << 0 << false << true << true;
        QTest::addRow("raw ready") << true << 1 << true << true << false;
        QTest::addRow("canonical ready") << true << 2 << false << false << false;
        QTest::addRow("unknown kind") << true << -1 << false << false << false;
    }
    void predicates()
    {
        QFETCH(bool, open);
        QFETCH(int, stage);
        QFETCH(bool, raw);
        QFETCH(bool, pending);
        QFETCH(bool, hides);
        CatalogColdWindowState state;
        state.open = open;
        if (stage >= 0)
            state.stages.insert("movies", static_cast<ColdCatalogStage>(stage));
        QCOMPARE(cold_window_rules::servesRaw(state, "movies"), raw);
        QCOMPARE(cold_window_rules::canonicalPending(state, "movies"), pending);
        QCOMPARE(cold_window_rules::hidesEverything(state, "movies"), hides);
    }

    // A watcher is told only when its own boolean changes.
    void flagsChangeOnlyWithTheirBoolean()
    {
        ColdWindowFlag *moviesRaw = coldWindowServesRaw(*m_scope, "movies");
        ColdWindowFlag *livePending = coldWindowCanonicalPending(*m_scope, "live");
        QCOMPARE(coldWindowServesRaw(*m_scope, "movies"), moviesRaw);
        QSignalSpy rawSpy(moviesRaw, &ColdWindowFlag::changed);
        QSignalSpy pendingSpy(livePending, &ColdWindowFlag::changed);
        window()->open(QStringLiteral("p1"), QStringLiteral("p1||0"));
        QCOMPARE(rawSpy.count(), 0);
        QCOMPARE(pendingSpy.count(), 1);
        window()->mark("movies", ColdCatalogStage::rawReady);
        window()->mark("live", ColdCatalogStage::rawReady);
        QVERIFY(moviesRaw->value());
        QCOMPARE(rawSpy.count(), 1);
        QCOMPARE(pendingSpy.count(), 1);
        window()->close();
        QVERIFY(!moviesRaw->value());
        QVERIFY(!livePending->value());
        QCOMPARE(rawSpy.count(), 2);
        QCOMPARE(pendingSpy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(CatalogColdWindowTest)
#include "tst_catalog_cold_window.moc"
