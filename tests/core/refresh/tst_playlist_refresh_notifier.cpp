// The background refresh engine with fake Xtream and M3U refreshes and a fake clock: when a
// run is due, one run with one queued, cancellation, the auto-hide, adoption of another
// profile's catalog, the cold first load, the home-rails budget, failure reports and an engine
// destroyed mid-run.

#include "catalog_read_pass.h"
#include "catalog_test_records.h"
#include "log_capture.h"
#include "temp_local_storage.h"
#include "test_gate.h"
#include "test_support.h"

#include "core/api/playlist_health.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/lifecycle/app_foreground_gate.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/preferences/playlist_refresh_schedule.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

using Kinds = QSet<QString>;
using Phase = PlaylistRefreshPhase;

// The refreshes, the initial catalog and the home rails, as the test wants them.
struct Fakes {
    // The counters rise when a fake is entered, before it can wait. A test that sees xtreamCalls
    // reach 1 on a held refresh also knows that the progress was reported, since nothing suspends
    // between the two.
    int xtreamCalls = 0;
    int m3uCalls = 0;
    int initialWaits = 0;
    QList<int> railsAsked;
    bool lastRunCold = false;
    TestGate *holdRefresh = nullptr; // the refresh waits for it after its progress
    TestGate *holdInitial = nullptr; // the initial catalog wait never ends without it
    // Only rail 0 can be held. The rails are asked for in turn, so holding it also shows whether 1
    // and 2 are left alone.
    TestGate *holdRail0 = nullptr;
    // Thrown after the gate and after the cancellation check, so a run that is both cancelled and
    // set to fail ends as cancelled.
    std::optional<QString> failWith;
    // The refresh had passed its last cancellation check when it was held.
    bool ignoreCancel = false;
    // Held before any kind reached the screens (else after every kind did).
    bool holdBeforeStages = false;
    Kinds result {QStringLiteral("live"), QStringLiteral("movies"), QStringLiteral("series")};
    // With the default step a warm run shows 0.5 as it is, while a cold Xtream run scales it by
    // 0.8 and shows 0.4.
    QList<QPair<double, QString>> progress {{0.5, QStringLiteral("Loading movies...")}};
    QList<QPair<double, QString>> coldSeen; // state progress while the cold window was open
};

// Both arguments are taken by value because they live in the coroutine frame: the run may resume
// after its caller has returned. The order inside matters to the tests: progress, gate, cold
// stages, cancellation, failure, result.
QCoro::Task<QSet<QString>> fakeXtream(std::shared_ptr<Fakes> f, XtreamRefreshInputs in)
{
    ++f->xtreamCalls;
    // The engine sets this hook only when the run feeds an open cold window, so its presence tells
    // how the engine classed the run.
    f->lastRunCold = static_cast<bool>(in.hooks.onColdStage);
    for (const auto &[value, label] : f->progress)
        in.hooks.progress(value, label);
    // Held here, the run has published no kind yet, so a cancel finds screens without a catalog.
    // The other gate below comes after every kind has been delivered.
    if (f->holdBeforeStages && f->holdRefresh)
        co_await TestGate::wait(f->holdRefresh);
    if (in.hooks.onColdStage) {
        // Each kind goes through its stages in order: categories, raw list, canonical list. A kind
        // is finished before the next one starts.
        for (const QString &kind : playlist_kinds::all()) {
            in.hooks.onCategoriesPublished(kind);
            in.hooks.onColdStage(kind, ColdCatalogStage::rawReady);
            in.hooks.onColdStage(kind, ColdCatalogStage::canonicalReady);
        }
    }
    if (!f->holdBeforeStages && f->holdRefresh)
        co_await TestGate::wait(f->holdRefresh);
    // As every wait of ours ends once the application's close has begun.
    throwIfClosing();
    // With ignoreCancel set, a cancelled run goes on to return its result, and the engine itself
    // has to refuse it.
    if (!f->ignoreCancel && in.hooks.cancelled())
        throw _PlaylistRefreshCancelled();
    if (f->failWith)
        throw AppException(*f->failWith);
    // The const reference makes this a copy, so the shared set still holds its three kinds for the
    // next run.
    co_return static_cast<const QSet<QString> &>(f->result);
}

// A reduced counterpart of fakeXtream(): it delivers no stages and reads neither failWith nor
// ignoreCancel, so setting those has no effect on an M3U run.
QCoro::Task<bool> fakeM3u(std::shared_ptr<Fakes> f, M3uRefreshInputs in)
{
    ++f->m3uCalls;
    for (const auto &[value, label] : f->progress)
        in.hooks.progress(value, label);
    if (f->holdRefresh)
        co_await TestGate::wait(f->holdRefresh);
    if (in.hooks.cancelled())
        throw M3uRefreshCancelled();
    co_return true;
}

QCoro::Task<> fakeInitial(std::shared_ptr<Fakes> f)
{
    ++f->initialWaits;
    if (f->holdInitial)
        co_await TestGate::wait(f->holdInitial);
}

// The index is noted before the wait, so a held rail already shows up in railsAsked.
QCoro::Task<> fakeRail(std::shared_ptr<Fakes> f, int index)
{
    f->railsAsked << index;
    if (index == 0 && f->holdRail0)
        co_await TestGate::wait(f->holdRail0);
}

// Only the user name varies. "alice" and "bob" are therefore two accounts on one server, which is
// what the adoption test needs to tell apart.
Credential xtreamAccount(const QString &user = QStringLiteral("alice"))
{
    return Credential::fromXtreamInput(QStringLiteral("http://panel.test:8080"), user, QStringLiteral("s3cret"));
}

// Everything one engine needs, with the clock, the frames and the refreshes under the test's
// control. open() has to succeed before any other member is used, because the notifier is null
// until then.
struct Fixture {
    ScopedLocalStorage scoped;
    FakeClock clock;
    FakeFrameClock frames;
    // Shared with the running tasks, so a refresh that resumes late still finds its settings and
    // counters.
    std::shared_ptr<Fakes> fakes = std::make_shared<Fakes>();
    QStringList reports;
    // One snapshot per stateChanged signal, in order. Tests index into it: entry 0 is the state
    // published by the start itself.
    QList<PlaylistRefreshState> states;
    // Not an owner: the scope is the notifier's parent and deletes it. The pointer turns null if a
    // test deletes the engine earlier.
    QPointer<PlaylistBackgroundRefreshNotifier> notifier;

    // Stores the profile and its credential first, then sets the active credential, then creates
    // the engine on top of both. A false return means that the setup failed, so callers wrap it in
    // QVERIFY.
    bool open(const Credential &credential = xtreamAccount(), bool withCatalog = true)
    {
        if (!scoped.open(false, QStringLiteral("p1")))
            return false;
        if (!addProfile(QStringLiteral("p1"), credential, withCatalog))
            return false;
        // The saved credential and the active one are set separately. A test that swaps the
        // playlist has to change both.
        credentialProvider(scope())->set(credential);
        PlaylistRefreshDependencies deps;
        // The lambdas hold their own share of the fakes instead of reaching them through the
        // fixture.
        auto f = fakes;
        deps.refreshXtream = [f](XtreamRefreshInputs in) { return fakeXtream(f, std::move(in)); };
        deps.refreshM3u = [f](M3uRefreshInputs in) { return fakeM3u(f, std::move(in)); };
        deps.awaitInitialCatalog = [f] { return fakeInitial(f); };
        deps.awaitHomeRail = [f](int index) { return fakeRail(f, index); };
        deps.clock = &clock;
        deps.frameClock = &frames;
        // Captures the fixture's address, as the clock pointers above do, so a fixture must not be
        // copied or moved once it is open.
        deps.reportError = [this](std::exception_ptr, const QString &context) { reports << context; };
        notifier = new PlaylistBackgroundRefreshNotifier(scope(), std::move(deps), &scope());
        QObject::connect(notifier, &PlaylistBackgroundRefreshNotifier::stateChanged, notifier,
            [this] { states << notifier->state(); });
        return true;
    }

    // Stores the profile without making it the open one; tests activate it themselves. With
    // withCatalog false the profile has a playlist but nothing loaded, which is the starting point
    // of a cold first load.
    bool addProfile(const QString &id, const Credential &credential, bool withCatalog)
    {
        ViewerProfile p;
        p.id = id;
        p.name = id;
        if (!runTask(storage().upsertViewerProfile(p)).ok())
            return false;
        if (!runTask(storage().saveCredential(credential, id)).ok())
            return false;
        if (!withCatalog)
            return true;
        // A whole catalog in the box cache: categories and raw lists of the three kinds.
        CatalogCache cache(storage());
        Category category;
        category.categoryId = QStringLiteral("1");
        category.categoryName = QStringLiteral("All");
        // One row per list, which is why an adopted catalog is later expected to hold exactly 1
        // live stream. The chain stops at the first save that fails and returns false.
        return runTask(cache.saveCachedLiveStreams({channel(1, QStringLiteral("One"))}, id)).ok()
            && runTask(cache.saveCachedVodMovies({movieFrom(QStringLiteral("Film (2020)"), 2)}, id)).ok()
            && runTask(cache.saveCachedSeries({seriesFrom(QStringLiteral("Show"), 3)}, id)).ok()
            && runTask(cache.saveCachedLiveCategories({category}, id)).ok()
            && runTask(cache.saveCachedVodCategories({category}, id)).ok()
            && runTask(cache.saveCachedSeriesCategories({category}, id)).ok();
    }

    Scope &scope() { return *scoped.scope; }
    LocalStorage &storage() { return *scoped.local; }
    // A new view over the same storage on each call, so it reads what the engine has stored in the
    // meantime.
    PlaylistState playlistState() { return PlaylistState(storage()); }

    // Sets the time from which the schedule counts. The tests give it times relative to the fake
    // clock, not to the real one.
    bool setLastRefresh(const QString &id, const QDateTime &at)
    {
        return runTask(playlistState().setPlaylistLastSuccessfulRefreshAt(at, id)).ok();
    }
    bool setFrequency(const QString &id, PlaylistRefreshFrequency frequency)
    {
        return runTask(setPlaylistRefreshFrequency(storage(), frequency, id)).ok();
    }

    // Starts without awaiting; the returned flag turns true when the caller's future completes.
    std::shared_ptr<bool> start(bool force, Millis delay = Millis(0))
    {
        auto done = std::make_shared<bool>(false);
        // The coroutine lambda captures nothing and takes its state as parameters: the lambda
        // object is a temporary, while parameters live on in the frame. notifier->start() is
        // evaluated before this call and, as a QCoro task, runs at once up to its first wait, so
        // tests can check its immediate effects right after start().
        runDetached(
            [](QCoro::Task<> t, std::shared_ptr<bool> flag) -> QCoro::Task<> {
                co_await std::move(t);
                *flag = true;
            }(notifier->start(force, delay), done),
            QStringLiteral("test"));
        // The coroutine keeps its own reference, so a test may ignore the returned flag.
        return done;
    }
    Phase phase() const { return notifier->state().phase; }
};

// Gives queued work a bounded chance to run before a test asserts that something did not happen.
// It does not move the fake clock, so timers on that clock stay pending.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestPlaylistRefreshNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The switch is static and a cold load turns it off, so each test starts from a known value
    // whatever the one before it left.
    void init() { ColorExtractorSwitch::setEnabled(true); }

    // The rows show what force overrides: it beats the manual-only frequency, but a missing
    // profile or a missing credential still prevents the run.
    void startRunsOnlyWhenDue_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("runs");

        QTest::addRow("daily, refreshed today") << "today" << false << false;
        QTest::addRow("daily, refreshed yesterday") << "yesterday" << false << true;
        QTest::addRow("never refreshed") << "never" << false << true;
        QTest::addRow("manual only, refreshed long ago") << "manual" << false << false;
        QTest::addRow("manual only, forced") << "manual" << true << true;
        QTest::addRow("refreshed today but invalidated") << "invalidated" << false << true;
        QTest::addRow("no open profile") << "no profile" << true << false;
        QTest::addRow("no playlist, so no service") << "no credential" << true << false;
    }

    // Each setup is applied after open(), which leaves a profile with a catalog, no refresh time
    // and the default frequency. The rows named daily rely on that default.
    void startRunsOnlyWhenDue()
    {
        QFETCH(QString, setup);
        QFETCH(bool, force);
        QFETCH(bool, runs);
        Fixture fx;
        QVERIFY(fx.open());
        const QString p1 = QStringLiteral("p1");
        // The fake clock does not advance in this test, so the stored success time can be compared
        // with this value exactly.
        const QDateTime now = fx.clock.now();
        if (setup == u"today" || setup == u"invalidated")
            QVERIFY(fx.setLastRefresh(p1, now.addSecs(-60)));
        if (setup == u"yesterday")
            QVERIFY(fx.setLastRefresh(p1, now.addDays(-1)));
        if (setup == u"manual") {
            QVERIFY(fx.setLastRefresh(p1, now.addDays(-90)));
            QVERIFY(fx.setFrequency(p1, PlaylistRefreshFrequency::manualOnly));
        }
        if (setup == u"invalidated")
            QVERIFY(runTask(fx.playlistState().setPlaylistCacheInvalidated(true, p1)).ok());
        if (setup == u"no profile")
            activeProfileIdProvider(fx.scope())->deactivate(fx.storage());
        if (setup == u"no credential")
            credentialProvider(fx.scope())->set(std::nullopt);

        auto done = fx.start(force);
        // A refused start has to complete for its caller without a state change, or whoever awaits
        // it would hang.
        if (!runs) {
            settle();
            QVERIFY(*done);
            QVERIFY(fx.states.isEmpty());
            QCOMPARE(fx.fakes->xtreamCalls, 0);
            return;
        }
        // Read without a turn of the event loop: the run announces itself inside the start() call.
        QCOMPARE(fx.states.first(), (PlaylistRefreshState {Phase::refreshing, 0.0, "Refreshing playlist", 1}));
        QTRY_VERIFY(*done);
        QCOMPARE(fx.fakes->xtreamCalls, 1);
        QCOMPARE(fx.notifier->state(), (PlaylistRefreshState {Phase::completed, 1.0, "Playlist updated", 1}));
        // The success is stored and clears the invalidated flag.
        QCOMPARE(fx.playlistState().getPlaylistLastSuccessfulRefreshAt(p1), std::optional<QDateTime>(now));
        QVERIFY(!fx.playlistState().isPlaylistCacheInvalidated(p1));
        // Providers are invalidated after the next frame only.
        QCOMPARE(fx.frames.pending(), 1);
    }

    // The last column is the total number of refreshes, the running one included: a join leaves it
    // at 1 and a queued run makes it 2.
    void aSecondStartJoinsOrQueues_data()
    {
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("otherProfile");
        QTest::addColumn<int>("runs");

        QTest::addRow("same profile joins") << false << false << 1;
        QTest::addRow("forced queues one more") << true << false << 2;
        QTest::addRow("another profile queues one more") << false << true << 2;
    }

    // Holds the first run, sends two more starts against it and counts what follows once it is
    // released. Both extra starts share one queued run, so the total stays at 2, not 3.
    void aSecondStartJoinsOrQueues()
    {
        QFETCH(bool, force);
        QFETCH(bool, otherProfile);
        QFETCH(int, runs);
        Fixture fx;
        QVERIFY(fx.open());
        TestGate hold;
        fx.fakes->holdRefresh = &hold;

        auto first = fx.start(false);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 1);
        if (otherProfile) {
            // The new profile has no refresh time, so it is due without force. It is activated
            // while the run of p1 is still held.
            QVERIFY(fx.addProfile(QStringLiteral("p2"), xtreamAccount(QStringLiteral("bob")), true));
            activeProfileIdProvider(fx.scope())->activate(QStringLiteral("p2"), fx.storage());
        }
        // The fake clock stands still here. If the queued run kept this 60 s delay, it would not
        // start and the count would stay at 1.
        auto second = fx.start(force, Millis(60'000));
        auto third = fx.start(force);
        settle();
        QVERIFY(!*second);

        // Every caller waits for the running run, not for the queued one.
        fx.fakes->holdRefresh = nullptr;
        // The held run already waits on this gate. Clearing the pointer beforehand affects only
        // the queued run, which then passes without a wait.
        hold.open();
        QTRY_VERIFY(*first && *second && *third);
        // The queued run starts at once (no delay) and is tested for being due again.
        QTRY_COMPARE(fx.fakes->xtreamCalls, runs);
        QTRY_VERIFY(!fx.notifier->isInFlight());
        // The generation rises once per run that really starts, so a join does not raise it.
        QCOMPARE(fx.notifier->state().generation, runs);
        settle();
        QCOMPARE(fx.fakes->xtreamCalls, runs);
    }

    // Checks that being due is tested twice, when a start is queued and again when the queued run
    // begins. The refresh time of p2 is moved between the two moments to give different answers.
    void aQueuedRunThatIsNoLongerDueDoesNothing()
    {
        Fixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.addProfile(QStringLiteral("p2"), xtreamAccount(QStringLiteral("bob")), true));
        QVERIFY(fx.setLastRefresh(QStringLiteral("p2"), fx.clock.now()));
        TestGate hold;
        fx.fakes->holdRefresh = &hold;
        auto first = fx.start(false);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 1);
        activeProfileIdProvider(fx.scope())->activate(QStringLiteral("p2"), fx.storage());
        // Due for p1's run, so it queues; p2 refreshed today, so the queued run finds nothing due.
        QVERIFY(fx.setLastRefresh(QStringLiteral("p2"), fx.clock.now().addDays(-2)));
        fx.start(false);
        // Back to today after the queueing, so the test for being due has a new answer by the time
        // the queued run gets its turn.
        QVERIFY(fx.setLastRefresh(QStringLiteral("p2"), fx.clock.now()));
        hold.open();
        QTRY_VERIFY(*first);
        settle();
        // The count rises on entry to the refresh, so even a second run stuck at the gate would
        // have made it 2.
        QCOMPARE(fx.fakes->xtreamCalls, 1);
        QCOMPARE(fx.notifier->state().generation, 1);
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("whileRunning");
        QTest::addRow("during a run") << true;
        QTest::addRow("after completion") << false;
    }

    // A cancel during a run clears the state at once and lets the run unwind unseen. A cancel
    // after completion changes nothing: the message stays until its own timer hides it.
    void cancel()
    {
        QFETCH(bool, whileRunning);
        Fixture fx;
        QVERIFY(fx.open());
        LogCapture log({"orvanel.refresh"});
        TestGate hold;
        fx.fakes->holdRefresh = &hold;
        auto done = fx.start(false);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 1);
        QCOMPARE(fx.notifier->state().progress, 0.5);

        if (whileRunning) {
            fx.start(true); // queued, then dropped by the cancel
            fx.notifier->cancel();
            QCOMPARE(fx.notifier->state(), PlaylistRefreshState::idle());
            QVERIFY(fx.notifier->isInFlight()); // until the stale run unwinds
            hold.open();
            QTRY_VERIFY(*done);
            QTRY_VERIFY(!fx.notifier->isInFlight());
            settle();
            // Checked again after the unwinding, because the cancelled run must not publish a
            // completed or failed state over the idle one.
            QCOMPARE(fx.notifier->state(), PlaylistRefreshState::idle());
            QCOMPARE(fx.fakes->xtreamCalls, 1);
            QVERIFY(fx.reports.isEmpty());
            QCOMPARE(log.count(QStringLiteral("refresh failed")), 0);
            // A cancelled run stores no success time, so it does not count as a refresh in the
            // schedule.
            QVERIFY(!fx.playlistState().getPlaylistLastSuccessfulRefreshAt(QStringLiteral("p1")));
            return;
        }
        hold.open();
        QTRY_VERIFY(*done);
        const PlaylistRefreshState shown {Phase::completed, 1.0, "Playlist updated", 1};
        QCOMPARE(fx.notifier->state(), shown);
        fx.notifier->cancel();
        QCOMPARE(fx.notifier->state(), shown);
        // The completed state is shown for 4000 ms: still there at 3999, gone with the next
        // millisecond.
        fx.clock.advance(Millis(3999));
        QCOMPARE(fx.notifier->state(), shown);
        fx.clock.advance(Millis(1));
        QCOMPARE(fx.notifier->state(), PlaylistRefreshState::idle());
    }

    // The timer of a finished run never hides a newer run's state.
    void anOlderAutoHideLeavesANewerRunAlone()
    {
        Fixture fx;
        QVERIFY(fx.open());
        auto first = fx.start(true);
        QTRY_VERIFY(*first);
        QCOMPARE(fx.phase(), Phase::completed);
        // The timer of the first run is due at 4000. The second run starts at 3000, and the next
        // step takes the clock to 5000, past that deadline while the second run is still going.
        fx.clock.advance(Millis(3000));
        TestGate hold;
        fx.fakes->holdRefresh = &hold;
        fx.start(true);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 2);
        fx.clock.advance(Millis(2000));
        QCOMPARE(fx.notifier->state(), (PlaylistRefreshState {Phase::refreshing, 0.5, "Loading movies...", 2}));
        hold.open();
        QTRY_COMPARE(fx.phase(), Phase::completed);
        // The second run completes at 5000 and gets a full display time of its own, so it is
        // hidden at 9000.
        fx.clock.advance(Millis(4000));
        QCOMPARE(fx.phase(), Phase::idle);
    }

    // Adoption needs the same account and a frequency that allows it. In the other rows the engine
    // downloads as usual.
    void anotherProfilesCatalogIsAdopted_data()
    {
        QTest::addColumn<PlaylistRefreshFrequency>("frequency");
        QTest::addColumn<bool>("sameAccount");
        QTest::addColumn<bool>("adopted");

        QTest::addRow("daily, same playlist") << PlaylistRefreshFrequency::daily << true << true;
        QTest::addRow("daily, another account") << PlaylistRefreshFrequency::daily << false << false;
        QTest::addRow("every open never adopts") << PlaylistRefreshFrequency::everyOpen << true << false;
    }

    // The open profile has no catalog while a second one holds a catalog refreshed an hour ago.
    // When adopted, that catalog is taken over with its signature and age and no download takes
    // place.
    void anotherProfilesCatalogIsAdopted()
    {
        QFETCH(PlaylistRefreshFrequency, frequency);
        QFETCH(bool, sameAccount);
        QFETCH(bool, adopted);
        Fixture fx;
        QVERIFY(fx.open(xtreamAccount(), /*withCatalog=*/false));
        const QString p1 = QStringLiteral("p1");
        const QString p2 = QStringLiteral("p2");
        QVERIFY(fx.addProfile(p2, xtreamAccount(sameAccount ? "alice" : "bob"), true));
        // An hour back, so the checks can tell a copied refresh time from one set at the moment of
        // adoption.
        const QDateTime earlier = fx.clock.now().addSecs(-3600);
        QVERIFY(fx.setLastRefresh(p2, earlier));
        QVERIFY(runTask(fx.playlistState().setPlaylistContentSignature(QStringLiteral("v4:abc"), p2)).ok());
        QVERIFY(fx.setFrequency(p1, frequency));
        QVERIFY(runTask(fx.playlistState().setPlaylistCacheInvalidated(true, p1)).ok());

        auto done = fx.start(false);
        QTRY_VERIFY(*done);
        QCOMPARE(fx.phase(), Phase::completed);
        if (!adopted) {
            QCOMPARE(fx.fakes->xtreamCalls, 1);
            return;
        }
        QCOMPARE(fx.fakes->xtreamCalls, 0);
        // Keeping the time of the real download stops an adopted catalog from passing for a newer
        // one in the daily schedule.
        QCOMPARE(fx.playlistState().getPlaylistLastSuccessfulRefreshAt(p1), std::optional<QDateTime>(earlier));
        QVERIFY(!fx.playlistState().isPlaylistCacheInvalidated(p1));
        QCOMPARE(fx.playlistState().getPlaylistContentSignature(p1), std::optional<QString>("v4:abc"));
        QCOMPARE(runTask(CatalogCache(fx.storage()).getCachedLiveStreams(*testReadPass(CatalogCache(fx.storage()), p1)))
                     .value->size(),
            1);
        // "Saving playlist..." at 0.96, then the home rails from 0.96.
        QList<QPair<double, QString>> seen;
        for (const PlaylistRefreshState &s : fx.states)
            seen << qMakePair(s.progress, s.label);
        // Entry 0 is the start state at 0.0. Adoption then jumps to 0.96, and the rails begin at
        // that same value, so the bar does not move backwards.
        QCOMPARE(seen.at(1), qMakePair(0.96, QStringLiteral("Saving playlist...")));
        QCOMPARE(seen.at(2), qMakePair(0.96, QStringLiteral("Preparing home...")));
        QCOMPARE(fx.fakes->railsAsked, (QList<int> {0, 1, 2}));
    }

    // A profile without any catalog opens the cold window; progress runs 0 -> 0.8 for the
    // download and from 0.8 to about 0.93 for the home rails.
    void aColdFirstLoad_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addRow("succeeds") << false;
        QTest::addRow("fails") << true;
    }

    // Follows the states of a first load step by step, both when it succeeds and when the server
    // can't be reached. In both cases the window has to close and the colour switch has to come
    // back on.
    void aColdFirstLoad()
    {
        QFETCH(bool, fails);
        Fixture fx;
        QVERIFY(fx.open(xtreamAccount(), /*withCatalog=*/false));
        if (fails)
            fx.fakes->failWith = QStringLiteral("Cannot reach server");
        CatalogColdWindowNotifier *window = catalogColdWindowProvider(fx.scope());
        QList<bool> colourSwitch;
        // Connected after the fixture's own handler to the same signal, so each entry lines up
        // with the state of the same index in fx.states.
        QObject::connect(fx.notifier, &PlaylistBackgroundRefreshNotifier::stateChanged, fx.notifier,
            [&] { colourSwitch << ColorExtractorSwitch::enabled(); });

        auto done = fx.start(true);
        QTRY_VERIFY(*done);
        QVERIFY(fx.fakes->lastRunCold);
        QVERIFY(!coldWindowOpenForOpenGeneration(fx.scope()));
        QVERIFY(ColorExtractorSwitch::enabled());
        QVERIFY(!colourSwitch.at(1)); // off while the first catalog loads
        QList<double> progress;
        for (const PlaylistRefreshState &s : fx.states)
            progress << s.progress;
        if (fails) {
            QCOMPARE(fx.phase(), Phase::failed);
            // The download step of 0.5 is shown as 0.5 x 0.8 = 0.4, and the failed state keeps
            // that value. The home rails are not asked for, since there is no catalog to show.
            QCOMPARE(progress, (QList<double> {0.0, 0.4, 0.4}));
            QVERIFY(fx.fakes->railsAsked.isEmpty());
            return;
        }
        // The six states are 0, 0.4, 0.8, about 0.8667, about 0.9333 and 1.0.
        QCOMPARE(progress.size(), 6);
        // Entries 1 to 4 run from the download step to the second rail step. The completed state
        // is left out because the switch comes back on by the end of the run.
        QVERIFY(!colourSwitch.mid(1, 4).contains(true)); // still off while the home rails load
        QCOMPARE(progress.mid(0, 3), (QList<double> {0.0, 0.4, 0.8}));
        // Matches 0.8 + 0.2 x 1/3, and the next value matches 0.8 + 0.2 x 2/3. Thirds are not
        // exact in binary, hence the tolerance.
        QVERIFY(qAbs(progress.at(3) - 0.8667) < 0.001);
        QVERIFY(qAbs(progress.at(4) - 0.9333) < 0.001);
        QCOMPARE(fx.notifier->state(), (PlaylistRefreshState {Phase::completed, 1.0, "Playlist updated", 1}));
        // The cold window delivered every kind: after the frame only the indexes are read again.
        QCOMPARE(fx.frames.pending(), 1);
    }

    // A profile whose playlist was replaced still holds the other playlist's catalog: from the
    // start of the run the window hides it, as for a first load, until the new one arrives.
    void aReplacedPlaylistHidesTheOldCatalog_data()
    {
        QTest::addColumn<bool>("m3u");
        QTest::addColumn<bool>("fails");
        QTest::addRow("Xtream") << false << false;
        QTest::addRow("M3U") << true << false;
        QTest::addRow("Xtream, the download fails") << false << true;
    }

    // The profile has a complete catalog but is marked as invalidated, and that mark makes the
    // engine treat the load like a first one. The window has to close at the end even if the
    // download failed.
    void aReplacedPlaylistHidesTheOldCatalog()
    {
        QFETCH(bool, m3u);
        QFETCH(bool, fails);
        Fixture fx;
        const Credential credential
            = m3u ? Credential::m3uList(QStringLiteral("http://lists.test/tv.m3u")) : xtreamAccount();
        QVERIFY(fx.open(credential, /*withCatalog=*/true));
        QVERIFY(runTask(fx.playlistState().setPlaylistCacheInvalidated(true, QStringLiteral("p1"))).ok());
        if (fails)
            fx.fakes->failWith = QStringLiteral("Cannot reach server");
        TestGate hold;
        fx.fakes->holdRefresh = &hold;
        CatalogColdWindowNotifier *window = catalogColdWindowProvider(fx.scope());
        // One kind stands for the hiding of the old lists; the flag has to be true from the start
        // of the run and false after it.
        ColdWindowFlag *hidden = coldWindowHidesEverything(fx.scope(), QStringLiteral("movies"));

        auto done = fx.start(true);
        // At once, before any turn of the event loop.
        QVERIFY(coldWindowOpenForOpenGeneration(fx.scope()));
        QVERIFY(hidden->value());
        // The sum covers both playlist types: exactly one fake is called, whichever suits the
        // credential.
        QTRY_COMPARE(fx.fakes->xtreamCalls + fx.fakes->m3uCalls, 1);
        QVERIFY(coldWindowOpenForOpenGeneration(fx.scope()));
        // An M3U run hides the old catalog too, but its fake has no stage hook, so the screens do
        // not follow it kind by kind.
        if (!m3u)
            QVERIFY(fx.fakes->lastRunCold); // the screens follow the kinds as they arrive
        hold.open();
        QTRY_VERIFY(*done);
        QVERIFY(!coldWindowOpenForOpenGeneration(fx.scope()));
        QVERIFY(!hidden->value());
        QVERIFY(ColorExtractorSwitch::enabled());
        QCOMPARE(fx.phase(), fails ? Phase::failed : Phase::completed);
    }

    // A playlist saved while a slow refresh of the old one runs (the dialog's save: the new
    // credential, the replaced mark, the active credential, a forced start). The old run is
    // superseded at once: the old catalog is hidden from the save on, nothing the old run
    // downloaded is published, its end leaves the replaced mark, and the window stays open
    // until the new playlist's catalog has landed.
    void aPlaylistSavedDuringARefreshSupersedesIt_data()
    {
        QTest::addColumn<bool>("oldRunSeesTheCancel");
        QTest::addRow("the old refresh stops at its next check") << true;
        QTest::addRow("the old refresh had passed its last check") << false;
    }

    // Plays the save by hand while the first run is held, then releases the two runs one after the
    // other. The old run must leave no trace between the two gates, whether it stops by itself or
    // returns a full result.
    void aPlaylistSavedDuringARefreshSupersedesIt()
    {
        QFETCH(bool, oldRunSeesTheCancel);
        Fixture fx;
        QVERIFY(fx.open(xtreamAccount(), /*withCatalog=*/true));
        const QString p1 = QStringLiteral("p1");
        QVERIFY(fx.setLastRefresh(p1, fx.clock.now().addDays(-1)));
        // In the second row the old refresh returns its kinds as if nothing had happened, so the
        // engine has to notice that the run has been superseded.
        fx.fakes->ignoreCancel = !oldRunSeesTheCancel;
        TestGate holdOld;
        fx.fakes->holdRefresh = &holdOld;
        CatalogColdWindowNotifier *window = catalogColdWindowProvider(fx.scope());
        auto old = fx.start(false);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 1);
        // The old refresh is an ordinary one behind a shown catalog, so the window that opens
        // below can only come from the save.
        QVERIFY(!coldWindowOpenForOpenGeneration(fx.scope()));

        const Credential replacement = xtreamAccount(QStringLiteral("carol"));
        QVERIFY(runTask(fx.storage().saveCredential(replacement, p1)).ok());
        QVERIFY(runTask(fx.playlistState().setPlaylistCacheInvalidated(true, p1)).ok());
        credentialProvider(fx.scope())->set(replacement);
        // Called while the old run still holds the engine, so the window has to open now and not
        // when the new run gets its turn.
        auto saved = fx.start(true);
        QVERIFY2(coldWindowOpenForOpenGeneration(fx.scope()), "the old catalog is still shown after the save");

        // The old run ends while the new one is held.
        TestGate holdNew;
        // The old run already waits on holdOld, so the new pointer concerns only the run for the
        // replacement playlist.
        fx.fakes->holdRefresh = &holdNew;
        holdOld.open();
        QTRY_VERIFY(*old);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 2);
        settle();
        QVERIFY2(!*saved, "the save's caller waits for the new playlist's run");
        QCOMPARE(fx.frames.pending(), 0); // the old run published nothing
        for (const PlaylistRefreshState &state : fx.states)
            QVERIFY2(state.phase != Phase::completed, qPrintable(state.label));
        QVERIFY2(fx.playlistState().isPlaylistCacheInvalidated(p1), "the old run cleared the replaced mark");
        // Still yesterday: a success time written by the old run would make the new playlist look
        // refreshed before its catalog arrived.
        QCOMPARE(fx.playlistState().getPlaylistLastSuccessfulRefreshAt(p1),
            std::optional<QDateTime>(fx.clock.now().addDays(-1)));
        QVERIFY(fx.fakes->lastRunCold);
        QVERIFY(coldWindowOpenForOpenGeneration(fx.scope()));
        QVERIFY(fx.reports.isEmpty());

        holdNew.open();
        QTRY_VERIFY(*saved);
        QVERIFY(!coldWindowOpenForOpenGeneration(fx.scope()));
        QVERIFY(!fx.playlistState().isPlaylistCacheInvalidated(p1));
        QCOMPARE(fx.phase(), Phase::completed);
        // One pending frame in total, which belongs to the new run.
        QCOMPARE(fx.frames.pending(), 1);
    }

    // A profile with its own playlist's catalog refreshes it behind the screens.
    void aDueRefreshKeepsTheCatalogShown()
    {
        Fixture fx;
        QVERIFY(fx.open(xtreamAccount(), /*withCatalog=*/true));
        TestGate hold;
        fx.fakes->holdRefresh = &hold;
        auto done = fx.start(true);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 1);
        QVERIFY(!coldWindowOpenForOpenGeneration(fx.scope()));
        // No stage hook was handed over: with a usable catalog on the screens, the run replaces it
        // without showing partial kinds.
        QVERIFY(!fx.fakes->lastRunCold);
        hold.open();
        QTRY_VERIFY(*done);
    }

    // Even without any catalog, an M3U load counts as warm once it runs: its progress is not
    // scaled and no home rails are awaited.
    void anM3uPlaylistNeverOpensTheColdWindow()
    {
        Fixture fx;
        QVERIFY(fx.open(Credential::m3uList(QStringLiteral("http://lists.test/tv.m3u")), /*withCatalog=*/false));
        auto done = fx.start(true);
        QTRY_VERIFY(*done);
        QCOMPARE(fx.fakes->m3uCalls, 1);
        QCOMPARE(fx.fakes->xtreamCalls, 0);
        QVERIFY(fx.fakes->railsAsked.isEmpty());
        // Shown as 0.5, where a cold Xtream load would show 0.4 for the same step.
        QCOMPARE(fx.states.at(1).progress, 0.5);
        QCOMPARE(fx.phase(), Phase::completed);
    }

    // Rail 0 hangs and the wait is cut after 90 s of fake time. The catalog itself has arrived, so
    // the run completes instead of failing.
    void aHomeRailPastTheBudgetEndsTheWaitOnly()
    {
        Fixture fx;
        QVERIFY(fx.open(xtreamAccount(), /*withCatalog=*/false));
        LogCapture log({"orvanel.refresh"});
        TestGate never;
        fx.fakes->holdRail0 = &never;
        auto done = fx.start(true);
        QTRY_COMPARE(fx.fakes->railsAsked, (QList<int> {0}));
        // One millisecond short of the 90,000 allowed; the caller must still be waiting here.
        fx.clock.advance(Millis(89'999));
        settle();
        QVERIFY(!*done);
        fx.clock.advance(Millis(1));
        QTRY_VERIFY(*done);
        QCOMPARE(fx.phase(), Phase::completed);
        // Rails 1 and 2 were not asked for after the cut, so the limit covers the whole wait and
        // not each rail by itself.
        QCOMPARE(fx.fakes->railsAsked, (QList<int> {0}));
        QCOMPARE(log.count(QStringLiteral("[CATALOG] home rails wait: ")), 1);
    }

    // The error text carries a link with a password. The state shows a fixed label, the report
    // gets a context name, and the one log line must come out without the password.
    void aFailureIsReportedOnceWithoutSecrets()
    {
        Fixture fx;
        QVERIFY(fx.open());
        LogCapture log({"orvanel.refresh"});
        fx.fakes->failWith
            = QStringLiteral("Network error: http://panel.test:8080/player_api.php?username=alice&password=s3cret");
        auto done = fx.start(true);
        QTRY_VERIFY(*done);
        QCOMPARE(fx.notifier->state(), (PlaylistRefreshState {Phase::failed, 0.5, "Playlist refresh failed", 1}));
        QCOMPARE(fx.reports, QStringList {"playlist refresh"});
        const QStringList lines = log.lines().filter(QStringLiteral("refresh failed"));
        QCOMPARE(lines.size(), 1);
        // The line quotes the last progress, 0.5 as 50%, together with its label, so the log tells
        // how far the run got.
        QVERIFY2(lines.first().startsWith(QStringLiteral("[CATALOG] refresh failed at 50% (Loading movies...): ")),
            qPrintable(lines.first()));
        QVERIFY2(!lines.first().contains(QStringLiteral("s3cret")), qPrintable(lines.first()));
        QVERIFY(!fx.playlistState().getPlaylistLastSuccessfulRefreshAt(QStringLiteral("p1")));
        QCOMPARE(fx.frames.pending(), 0);
        // A failed state is hidden after the same 4000 ms as a completed one.
        fx.clock.advance(Millis(4000));
        QCOMPARE(fx.phase(), Phase::idle);
    }

    // A run whose engine was destroyed is cancelled: it writes nothing more for the profile.
    void anEngineDestroyedMidRunStopsItsRun()
    {
        Fixture fx;
        QVERIFY(fx.open());
        TestGate hold;
        fx.fakes->holdRefresh = &hold;
        auto done = fx.start(true);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 1);
        // Sets the QPointer to null, so nothing below may call phase() or read the notifier's
        // state. The caller's flag still has to turn true, because the suspended run resumes and
        // unwinds.
        delete fx.notifier.data();
        hold.open();
        QTRY_VERIFY(*done);
        settle();
        QVERIFY(!fx.playlistState().getPlaylistLastSuccessfulRefreshAt(QStringLiteral("p1")));
        QVERIFY(fx.reports.isEmpty());
        QCOMPARE(fx.frames.pending(), 0);
    }

    // A provider that never settles does not hold later refreshes: cancel ends the wait.
    void cancelEndsAHungInitialCatalogWait()
    {
        Fixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.setLastRefresh(QStringLiteral("p1"), fx.clock.now().addDays(-1)));
        TestGate never;
        fx.fakes->holdInitial = &never;
        auto done = fx.start(false);
        // The initial catalog is awaited before the refresh begins, which is why xtreamCalls is
        // still 0 when the wait is cancelled.
        QTRY_COMPARE(fx.fakes->initialWaits, 1);
        settle();
        QVERIFY(!*done);
        fx.notifier->cancel();
        QTRY_VERIFY(*done);
        QTRY_VERIFY(!fx.notifier->isInFlight());
        QCOMPARE(fx.fakes->xtreamCalls, 0);
        QCOMPARE(fx.phase(), Phase::idle);

        // Lets the next start through. It needs no force: the cancelled run stored no success
        // time, so yesterday's still makes the profile due.
        fx.fakes->holdInitial = nullptr;
        auto again = fx.start(false);
        QTRY_VERIFY(*again);
        QCOMPARE(fx.fakes->xtreamCalls, 1);
        QCOMPARE(fx.phase(), Phase::completed);
    }

    // A first load cut short leaves no catalog. Cancelled by the viewer (the pill's cross,
    // Settings), it shows as not loaded, with Retry, and whoever follows it hears so at once;
    // cut by the application's close, it is nobody's failure: nothing is shown or reported.
    void aFirstLoadCutShort_data()
    {
        QTest::addColumn<QString>("load"); // "replaced", "first playlist"
        QTest::addColumn<QString>("when"); // "downloading", "home rails", "closing"
        QTest::addColumn<bool>("notLoaded");

        QTest::addRow("replaced playlist, cancelled while downloading") << "replaced"
                                                                        << "downloading" << true;
        QTest::addRow("first playlist, cancelled while downloading") << "first playlist"
                                                                     << "downloading" << true;
        // The catalog is on the screens already: a cancel there loses nothing.
        QTest::addRow("replaced playlist, cancelled on the home rails") << "replaced"
                                                                        << "home rails" << false;
        QTest::addRow("replaced playlist, the application closes") << "replaced"
                                                                   << "closing" << false;
    }

    // Brings a cold load to the chosen point, cuts it there and checks what the viewer is told.
    // The loss is shown as a failure only if a cancel came before the catalog arrived; in no row
    // is it reported or logged as an error.
    void aFirstLoadCutShort()
    {
        QFETCH(QString, load);
        QFETCH(QString, when);
        QFETCH(bool, notLoaded);
        Fixture fx;
        const bool replaced = load == u"replaced";
        QVERIFY(fx.open(xtreamAccount(), /*withCatalog=*/replaced));
        const QString p1 = QStringLiteral("p1");
        if (replaced)
            QVERIFY(runTask(fx.playlistState().setPlaylistCacheInvalidated(true, p1)).ok());
        LogCapture log({"orvanel.refresh"});
        TestGate hold;
        TestGate rails;
        if (when == u"home rails")
            fx.fakes->holdRail0 = &rails;
        else
            fx.fakes->holdRefresh = &hold;
        // Only the downloading rows stop before the first kind. In the closing row every kind has
        // been delivered by the time the run is held.
        fx.fakes->holdBeforeStages = when == u"downloading";
        CatalogColdWindowNotifier *window = catalogColdWindowProvider(fx.scope());

        auto done = fx.start(true);
        if (when == u"home rails")
            QTRY_COMPARE(fx.fakes->railsAsked, (QList<int> {0}));
        else
            QTRY_COMPARE(fx.fakes->xtreamCalls, 1);
        QVERIFY(coldWindowOpenForOpenGeneration(fx.scope()));
        // Read while the load is open, so the window can be asked about this very generation after
        // the cut.
        const QString generation = catalogGenerationProvider(fx.scope())->key();

        if (when == u"closing") {
            // The fake refresh meets the close in throwIfClosing() once its gate opens. Neither
            // call takes an argument, so the closing state is not the fixture's own, and
            // endClosing() has to undo it before the next test.
            beginClosing();
            hold.open();
            QTRY_VERIFY(*done);
            endClosing();
        } else {
            fx.notifier->cancel();
            settle();
            // The gates are still shut here: a cancel frees the caller at once, although the run
            // needs longer to unwind.
            QVERIFY2(*done, "the caller still waits for a cancelled run");
            QCOMPARE(fx.notifier->state(), PlaylistRefreshState::idle());
            hold.open();
            // Each row uses just one of the two gates; opening both spares a case distinction.
            rails.open();
            QTRY_VERIFY(!fx.notifier->isInFlight());
        }
        settle();
        QVERIFY(!coldWindowOpenForOpenGeneration(fx.scope()));
        QCOMPARE(openCatalogLoadFailure(fx.scope()),
            notLoaded ? std::optional<QString>(kFirstLoadCancelledText) : std::nullopt);
        // The same verdict read from the window by generation key, so both ways of asking have to
        // agree.
        QCOMPARE(window->state().failureFor(generation),
            notLoaded ? std::optional<QString>(kFirstLoadCancelledText) : std::nullopt);
        QVERIFY(fx.reports.isEmpty());
        QCOMPARE(log.count(QStringLiteral("refresh failed")), 0);
        for (const PlaylistRefreshState &state : fx.states)
            QVERIFY2(state.phase != Phase::failed, qPrintable(state.label));
        // On the home rails the catalog had already landed, so its providers still have to be
        // refreshed after a frame. In the other rows nothing new was published.
        QCOMPARE(fx.frames.pending(), when == u"home rails" ? 1 : 0);
    }

    // Retry right after a cancel: the screens show the load again at once, while the cancelled
    // run still unwinds, and the new run brings the catalog.
    void aRetryAfterACancelShowsTheLoadAtOnce()
    {
        Fixture fx;
        QVERIFY(fx.open(xtreamAccount(), /*withCatalog=*/true));
        QVERIFY(runTask(fx.playlistState().setPlaylistCacheInvalidated(true, QStringLiteral("p1"))).ok());
        TestGate holdFirst;
        fx.fakes->holdRefresh = &holdFirst;
        CatalogColdWindowNotifier *window = catalogColdWindowProvider(fx.scope());
        fx.start(true);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 1);
        fx.notifier->cancel();
        // No turn of the event loop lies between the cancel and this check, so the failure has to
        // be set inside cancel().
        QVERIFY(openCatalogLoadFailure(fx.scope()));

        TestGate holdSecond;
        // The cancelled run stays on the first gate and only the retry will meet this one, so each
        // can be released on its own.
        fx.fakes->holdRefresh = &holdSecond;
        auto retried = fx.start(true);
        QVERIFY2(coldWindowOpenForOpenGeneration(fx.scope()),
            "the failure stays after Retry until the cancelled run has unwound");
        // The retry withdraws the failure as it opens the window, so the screens do not show both
        // at once.
        QVERIFY(!openCatalogLoadFailure(fx.scope()));
        QVERIFY(fx.notifier->isRefreshing());
        holdFirst.open();
        // The second refresh is entered after the first gate opens, and the window has to stay
        // open across that handover.
        QTRY_COMPARE(fx.fakes->xtreamCalls, 2);
        QVERIFY(coldWindowOpenForOpenGeneration(fx.scope()));
        holdSecond.open();
        QTRY_VERIFY(*retried);
        QCOMPARE(fx.phase(), Phase::completed);
        QVERIFY(!coldWindowOpenForOpenGeneration(fx.scope()));
        QVERIFY(!openCatalogLoadFailure(fx.scope()));
        // The mark outlives the cancelled run and goes only with the run that brings the new
        // catalog.
        QVERIFY(!fx.playlistState().isPlaylistCacheInvalidated(QStringLiteral("p1")));
    }

    // The provider was unreachable (the failed load a Retry follows); the load that then
    // succeeds outdates that verdict at once: no "Playlist unreachable" beside "Playlist updated".
    void aSuccessfulLoadOutdatesAnUnreachableVerdict_data()
    {
        QTest::addColumn<bool>("openProfile");
        QTest::addRow("the open profile's playlist") << true;
        QTest::addRow("a closed profile's playlist") << false;
    }

    // Sets up an unreachable verdict, then lets a refresh succeed. The verdict turns stale only if
    // the refreshed playlist is the one that is open, since the monitor follows the active
    // credential.
    void aSuccessfulLoadOutdatesAnUnreachableVerdict()
    {
        QFETCH(bool, openProfile);
        Fixture fx;
        QVERIFY(fx.open());
        // Shared with the probe lambda, so changing it later changes what the next probe returns.
        auto verdict = std::make_shared<PlaylistHealth>(PlaylistHealth::unreachable());
        // Gone before the fixture's clock, which its timers use.
        auto owned
            = std::make_unique<PlaylistHealthMonitor>(*credentialProvider(fx.scope()), appForegroundGateProvider(),
                fx.clock, [verdict](Credential) -> QCoro::Task<PlaylistHealth> { co_return *verdict; });
        PlaylistHealthMonitor *health = owned.get();
        // Put in the scope under the monitor's key before the run starts, so that the engine finds
        // this instance when the refresh ends.
        fx.scope().override(kPlaylistHealthMonitorKey, health);
        fx.clock.advance(PlaylistHealthMonitor::kFirstProbeDelay);
        QTRY_VERIFY(health->state() && !health->state()->isReachable());
        QVERIFY(!health->state()->stale);

        TestGate hold;
        fx.fakes->holdRefresh = &hold;
        auto done = fx.start(true);
        QTRY_COMPARE(fx.fakes->xtreamCalls, 1);
        if (!openProfile) {
            // Switching profiles while the run is held means that it finishes for a playlist that
            // is no longer the open one.
            QVERIFY(fx.addProfile(QStringLiteral("p2"), xtreamAccount(QStringLiteral("bob")), true));
            activeProfileIdProvider(fx.scope())->activate(QStringLiteral("p2"), fx.storage());
        }
        hold.open();
        QTRY_VERIFY(*done);
        QCOMPARE(fx.phase(), Phase::completed);
        // Only the flag is checked at this point: the monitor learns that its verdict is out of
        // date before any new probe has run.
        QCOMPARE(health->state()->stale, openProfile);
        if (!openProfile)
            return;
        // The next probe tells, without announcing a return that nobody saw as an outage.
        const int notices = health->state()->noticeCount;
        verdict->status = PlaylistHealthStatus::online;
        verdict->latencyMs = 120;
        // Moves the clock by the monitor's short delay, after which the next probe finds the
        // playlist online and gives a fresh verdict.
        fx.clock.advance(PlaylistHealthMonitor::kShortDelay);
        QTRY_VERIFY(health->state()->isReachable());
        QVERIFY(!health->state()->stale);
        // An unchanged count means that the return was not announced; the viewer had already seen
        // the refresh succeed.
        QCOMPARE(health->state()->noticeCount, notices);
    }

    void aDelayRunsOnTheClock()
    {
        Fixture fx;
        QVERIFY(fx.open());
        auto done = fx.start(true, Millis(1600));
        // Turns the event loop without moving the fake clock, so a delay measured in real time or
        // ignored altogether would show up as a call here.
        settle();
        QCOMPARE(fx.fakes->xtreamCalls, 0);
        fx.clock.advance(Millis(1600));
        QTRY_VERIFY(*done);
        QCOMPARE(fx.fakes->xtreamCalls, 1);
    }
};

// A core application is enough for the engine. The moc include below is needed for a Q_OBJECT
// class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPlaylistRefreshNotifier)
#include "tst_playlist_refresh_notifier.moc"
