/*
 * Checks the window that tracks a profile's first catalog load, and the rules and flags derived
 * from it. The window is opened for an owner and a generation, the stage of each kind is then
 * marked forward from downloading to raw ready to canonical ready, and close() ends it. The first
 * tests drive the notifier alone, predicates() feeds hand-built states to the rules, and the last
 * two use a full fixture to see that the flags follow the window.
 */
#include "catalog_view_fixture.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/preferences/preference_notifiers.h"
#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/utils/provider.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

Q_DECLARE_METATYPE(ColdCatalogStage)

class CatalogColdWindowTest : public QObject {
    Q_OBJECT

private:
    const QString kOwner = QStringLiteral("p1");
    // Same layout as the key in predicates(): profile, playlist and stamp between bars, here with
    // no playlist.
    const QString kGeneration = QStringLiteral("p1||0");
    std::unique_ptr<Scope> m_scope;
    CatalogColdWindowNotifier *window() { return catalogColdWindowProvider(*m_scope); }

private Q_SLOTS:
    void init() { m_scope = std::make_unique<Scope>(); }
    void cleanup() { m_scope.reset(); }

    void startsClosed()
    {
        QCOMPARE(window()->state(), CatalogColdWindowState::closed());
        QVERIFY(!window()->state().stageFor(kOwner, kGeneration, "live"));
    }

    void openLogsAndSetsEveryKind()
    {
        // Has to be announced before the call that logs; the test fails if the line does not
        // appear, which also fixes the order of the kinds.
        QTest::ignoreMessage(QtInfoMsg, "[COLD] open live,movies,series");
        window()->open(kOwner, kGeneration);
        QVERIFY(window()->isOpenFor(kOwner, kGeneration));
        for (const char *kind : {"live", "movies", "series"})
            QCOMPARE(window()->state().stageFor(kOwner, kGeneration, kind), ColdCatalogStage::downloading);
        QTest::ignoreMessage(QtInfoMsg, "[COLD] mark movies=rawReady");
        window()->mark("movies", ColdCatalogStage::rawReady);
        // Opening again starts over.
        QTest::ignoreMessage(QtInfoMsg, "[COLD] open live,movies,series");
        window()->open(kOwner, kGeneration);
        // Back to downloading, a step that mark() itself would refuse.
        QCOMPARE(window()->state().stageFor(kOwner, kGeneration, "movies"), ColdCatalogStage::downloading);
    }

    // A stage only moves forward; a call that changes nothing publishes nothing.
    void markOnlyMovesForward()
    {
        QSignalSpy spy(window(), &CatalogColdWindowNotifier::changed);
        window()->mark("live", ColdCatalogStage::rawReady); // closed: nothing
        QCOMPARE(spy.count(), 0);
        window()->open(kOwner, kGeneration);
        window()->mark("series", ColdCatalogStage::canonicalReady); // may jump ahead
        window()->mark("series", ColdCatalogStage::rawReady);
        window()->mark("series", ColdCatalogStage::canonicalReady);
        window()->mark("radio", ColdCatalogStage::downloading); // a new kind is added
        // One signal each for open, the jump of series and the new radio kind; the step back to
        // raw ready and the repeated canonical ready add none.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(window()->state().stageFor(kOwner, kGeneration, "series"), ColdCatalogStage::canonicalReady);
        QCOMPARE(window()->state().stageFor(kOwner, kGeneration, "radio"), ColdCatalogStage::downloading);
        QTest::ignoreMessage(QtInfoMsg, "[COLD] close");
        window()->close();
        window()->close();
        // The second close() finds the window closed already, so the two calls add one signal to
        // the three.
        QCOMPARE(spy.count(), 4);
        QVERIFY(!window()->state().stageFor(kOwner, kGeneration, "series"));
    }

    void predicates_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("stage"); // -1: kind without entry
        QTest::addColumn<QString>("owner"); // whose load the window follows, beside the asking one's
        QTest::addColumn<bool>("raw");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("hides");
        const QString own = QStringLiteral("own");
        // Has a stage entry all the same, so the false results come from the closed window and not
        // from a missing kind.
        QTest::addRow("closed") << false << 0 << own << false << false << false;
        QTest::addRow("downloading") << true << 0 << own << false << true << true;
        // Raw ready is the overlap: raw items can be served, so nothing is hidden, yet the
        // canonical ones are still awaited.
        QTest::addRow("raw ready") << true << 1 << own << true << true << false;
        QTest::addRow("canonical ready") << true << 2 << own << false << false << false;
        QTest::addRow("unknown kind") << true << -1 << own << false << false << false;
        // Stage 2 is left out since all three answers are false there even for the owner, so it
        // could not tell a foreign load apart.
        for (int stage : {0, 1}) {
            QTest::addRow("another profile's load, stage %d", stage)
                << true << stage << QStringLiteral("profile") << false << false << false;
            QTest::addRow("another generation's load, stage %d", stage)
                << true << stage << QStringLiteral("generation") << false << false << false;
        }
    }
    void predicates()
    {
        QFETCH(bool, open);
        QFETCH(int, stage);
        QFETCH(QString, owner);
        QFETCH(bool, raw);
        QFETCH(bool, pending);
        QFETCH(bool, hides);
        const CatalogGeneration asking {QStringLiteral("p1"), QStringLiteral("list"), 2};
        CatalogColdWindowState state;
        state.open = open;
        state.profileId = owner == QLatin1String("profile") ? QStringLiteral("p2") : asking.profileId;
        state.generation = owner == QLatin1String("generation") ? QStringLiteral("p1|list|1") : asking.key();
        // The key is rebuilt for p2, so the state describes a consistent load of that profile and
        // not a p2 window with a p1 key.
        if (owner == QLatin1String("profile"))
            state.generation = CatalogGeneration {state.profileId, asking.playlist, asking.stamp}.key();
        if (stage >= 0)
            state.stages.insert("movies", static_cast<ColdCatalogStage>(stage));
        QCOMPARE(cold_window_rules::servesRaw(state, asking, "movies"), raw);
        QCOMPARE(cold_window_rules::canonicalPending(state, asking, "movies"), pending);
        QCOMPARE(cold_window_rules::hidesEverything(state, asking, "movies"), hides);
        // Ownership needs an open window too: the closed row matches in profile and key and still
        // gives false.
        QCOMPARE(state.belongsTo(asking.profileId, asking.key()), open && owner == QLatin1String("own"));
    }

    // A watcher is told only when its own boolean changes.
    void flagsChangeOnlyWithTheirBoolean()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        ColdWindowFlag *moviesRaw = coldWindowServesRaw(fx.scope(), "movies");
        ColdWindowFlag *livePending = coldWindowCanonicalPending(fx.scope(), "live");
        // Asking twice gives the same object, so a spy on it sees what other watchers see.
        QCOMPARE(coldWindowServesRaw(fx.scope(), "movies"), moviesRaw);
        QSignalSpy rawSpy(moviesRaw, &ColdWindowFlag::changed);
        QSignalSpy pendingSpy(livePending, &ColdWindowFlag::changed);
        fx.openColdWindow();
        // Movies go to downloading, which serves nothing raw, so that flag stays false and silent;
        // live turns to pending, its first change.
        QCOMPARE(rawSpy.count(), 0);
        QCOMPARE(pendingSpy.count(), 1);
        fx.coldWindow()->mark("movies", ColdCatalogStage::rawReady);
        fx.coldWindow()->mark("live", ColdCatalogStage::rawReady);
        QVERIFY(moviesRaw->value());
        QCOMPARE(rawSpy.count(), 1);
        // Raw ready still counts as pending, so live moved a stage without its flag changing.
        QCOMPARE(pendingSpy.count(), 1);
        fx.coldWindow()->close();
        QVERIFY(!moviesRaw->value());
        QVERIFY(!livePending->value());
        QCOMPARE(rawSpy.count(), 2);
        QCOMPARE(pendingSpy.count(), 2);
    }

    // The flags answer for the open profile under its open generation only: another profile's
    // first load, or one opened under a generation that has since moved, neither hides nor
    // reveals the open profile's catalog.
    void flagsFollowOnlyTheWindowsOwner_data()
    {
        QTest::addColumn<QString>("loading");
        QTest::addColumn<bool>("staleBefore"); // opened under a generation already gone
        QTest::addColumn<bool>("staleAfter"); // the generation moves while it is open
        QTest::addColumn<bool>("owned");
        QTest::addRow("the open profile's load") << kViewProfile << false << false << true;
        QTest::addRow("another profile's load") << QStringLiteral("p2") << false << false << false;
        QTest::addRow("an earlier generation's load") << kViewProfile << true << false << false;
        QTest::addRow("its generation moves while open") << kViewProfile << false << true << false;
    }
    void flagsFollowOnlyTheWindowsOwner()
    {
        QFETCH(QString, loading);
        QFETCH(bool, staleBefore);
        QFETCH(bool, staleAfter);
        QFETCH(bool, owned);
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        const auto moveStamp = [&fx] {
            QVERIFY(runTask(PlaylistState(fx.storage()).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        };
        // Fetched before the window opens, so the checks below show the flags following later
        // changes and not their starting values.
        ColdWindowFlag *hides = coldWindowHidesEverything(fx.scope(), "movies");
        ColdWindowFlag *pending = coldWindowCanonicalPending(fx.scope(), "movies");
        ColdWindowFlag *raw = coldWindowServesRaw(fx.scope(), "series");
        // Read before any moveStamp(), so with staleBefore the window opens under a key the
        // storage has already left.
        const QString generation = catalogGenerationOf(fx.storage(), loading).key();
        if (staleBefore)
            moveStamp();
        fx.coldWindow()->open(loading, generation);
        fx.coldWindow()->mark("series", ColdCatalogStage::rawReady);
        if (staleAfter) {
            // Shows that the window did own the catalog first, so the false expected below comes
            // from the moved stamp.
            QVERIFY(hides->value());
            moveStamp();
        }
        QCOMPARE(hides->value(), owned);
        QCOMPARE(pending->value(), owned);
        QCOMPARE(raw->value(), owned);
        // The screens' "first load under way", the stage they read and the visual effects answer
        // for the open profile's load alone too.
        const QString open = catalogGenerationProvider(fx.scope())->key();
        // The key above is read after the last move, so in the stale rows it differs from the one
        // the window was opened under.
        QCOMPARE(coldWindowOpenForOpenGeneration(fx.scope()), owned);
        QCOMPARE(fx.coldWindow()->isOpenFor(kViewProfile, open), owned);
        QCOMPARE(fx.coldWindow()->state().stageFor(kViewProfile, open, "series").has_value(), owned);
        // Effects are off while the open profile's own load runs, hence the negation.
        QCOMPARE(visualEffectsEnabledProvider(fx.scope())->value(), !owned);
    }
};

QTEST_GUILESS_MAIN(CatalogColdWindowTest)
#include "tst_catalog_cold_window.moc"
