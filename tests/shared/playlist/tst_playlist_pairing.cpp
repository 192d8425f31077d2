// Setting up playlists from a phone against the account stand-in, on a fake clock shared with
// it: the pairing machine's phases, polls and countdown, and the playlist dialog host's scan
// action and what it takes over from the account once Done is pressed.

#include "account_stand_in.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "core/utils/signal_wait.h"
#include "core/values/backend_models.h"
#include "shared/playlist/edit_provider_dialog.h"
#include "shared/playlist/playlist_qr_pairing.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

const QString kDemoRemote = QString::fromLatin1(AccountStandIn::kDemoProfileId);

struct PairingFixture {
    FakeClock clock;
    ScopedLocalStorage scoped;
    std::unique_ptr<AccountStandIn> account;
    std::unique_ptr<XtreamStandIn> xtream;

    // Stops at the first step that fails and returns false, which is why callers wrap it in
    // QVERIFY. Local storage has to open first, since scope() and storage() dereference what it
    // creates.
    bool open(bool signedIn = true)
    {
        if (!scoped.open(false))
            return false;
        account = std::make_unique<AccountStandIn>(&clock);
        xtream = std::make_unique<XtreamStandIn>();
        if (!account->listen() || !xtream->listen())
            return false;
        scope().override(QStringLiteral("orvanelBackendClientProvider"),
            new OrvanelBackendClient(account->baseUrl().toString(), *backendAccountStoreProvider(scope())));
        // Skipping this block leaves the fixture signed out, which the first scanPreconditions row
        // relies on.
        if (signedIn) {
            const auto [access, refresh] = account->issueTokens(QString::fromLatin1(AccountStandIn::kDemoEmail));
            const QString email = QString::fromLatin1(AccountStandIn::kDemoEmail);
            if (!runTask(storage().saveBackendSession(BackendSession::fromTokens(access, refresh, email))).ok())
                return false;
            // The session was written straight to storage, so the notifier is told to read it
            // again before a test uses it.
            backendSessionProvider(scope())->reloadFromStorage();
        }
        return true;
    }
    // Closes the scope while both servers still exist, and only then drops the servers. It also
    // runs after a failed open(), when either pointer may still be null; reset() accepts that.
    ~PairingFixture()
    {
        scoped.close();
        xtream.reset();
        account.reset();
    }
    Scope &scope() { return *scoped.scope; }
    LocalStorage &storage() { return *scoped.local; }
    // An empty string is not the same as no value here: passing "" gives a remote id that is
    // present but empty, the case scanPreconditions tries.
    ViewerProfile profile(std::optional<QString> remoteId = kDemoRemote) const
    {
        ViewerProfile p;
        p.id = QStringLiteral("p1");
        p.name = QStringLiteral("Demo");
        p.remoteId = std::move(remoteId);
        return p;
    }
    QByteArray playlistJson() const
    {
        // The three-argument arg() fills all places in one pass, so a percent sign inside a value
        // is not taken for another placeholder. The values go in as they are and must not need
        // JSON escaping.
        return QStringLiteral(
            "{\"kind\":\"xtream\",\"xtream_url\":\"%1\",\"xtream_username\":\"%2\",\"xtream_password\":\"%3\"}")
            .arg(xtream->serverUrl(), xtream->username(), xtream->password())
            .toUtf8();
    }
    // Moves the clock and lets the polls it started reach the stand-in and come back.
    void advance(Millis by)
    {
        clock.advance(by);
        // The fake clock jumps at once, but the requests travel over real sockets and need real
        // time in the event loop. Checks that depend on an answer still use QTRY, as 60 ms is no
        // guarantee.
        QTest::qWait(60);
    }
};

} // namespace

class TestPlaylistPairing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Zero still counts as running and reads 0:00; one millisecond below it switches to the
    // waiting text.
    void countdownText_data()
    {
        QTest::addColumn<qint64>("remainingMs");
        QTest::addColumn<QString>("text");
        QTest::addRow("299 s") << qint64(299000) << "Expires in 4:59";
        // Minutes do not roll over into hours: 3665 s is 61 minutes and 5 seconds, shown as 61:05.
        QTest::addRow("61 min 5 s") << qint64((61 * 60 + 5) * 1000) << "Expires in 61:05";
        QTest::addRow("zero") << qint64(0) << "Expires in 0:00";
        QTest::addRow("past") << qint64(-1) << "Waiting for your phone…";
    }

    void countdownText()
    {
        QFETCH(qint64, remainingMs);
        QFETCH(QString, text);
        QCOMPARE(_PlaylistQrPairingDialogState::countdownText(Millis(remainingMs)), text);
    }

    void startReplies_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: the stand-in's own
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("countdown");
        QTest::addRow("defaults 300 / 2") << QByteArray() << int(_QrPairingPhase::awaiting) << "Expires in 5:00";
        // A reply with status 200 is still refused when its device code is empty, as there would
        // be nothing to poll with.
        QTest::addRow("empty device code")
            << QByteArray("{\"device_code\":\"\",\"user_code\":\"AB\",\"verification_uri\":\"http://x/pair\"}")
            << int(_QrPairingPhase::error) << "Expires in 0:00";
        QTest::addRow("lifetime of zero counts five minutes") << QByteArray(
            "{\"device_code\":\"d1\",\"user_code\":\"AB\",\"verification_uri\":\"http://x/pair\",\"expires_in\":0}")
                                                              << int(_QrPairingPhase::awaiting) << "Expires in 5:00";
        QTest::addRow("refused start") << QByteArray("500") << int(_QrPairingPhase::error) << "Expires in 0:00";
    }

    void startReplies()
    {
        // Holds either a body to serve or the marker "500", which stands for a failing status and
        // is never sent as a body.
        QFETCH(QByteArray, reply);
        QFETCH(int, phase);
        QFETCH(QString, countdown);
        PairingFixture fx;
        QVERIFY(fx.open());
        // Scripted before state.open(), because opening is what sends the start request.
        if (reply == "500")
            fx.account->script(QStringLiteral("POST /pairing/playlist"), FaultSwitch::withStatus(500));
        else if (!reply.isEmpty())
            fx.account->script(QStringLiteral("POST /pairing/playlist"), FaultSwitch::withStatus(200, reply));
        _PlaylistQrPairingDialogState state(fx.scope(), fx.profile(), fx.clock);
        QCOMPARE(state.phase(), _QrPairingPhase::initializing);
        state.open();
        QTRY_VERIFY(state.phase() != _QrPairingPhase::initializing);
        QCOMPARE(int(state.phase()), phase);
        QCOMPARE(state.countdownText(), countdown);
        if (reply.isEmpty()) {
            QCOMPARE(state.userCode(), fx.account->lastUserCode());
            QVERIFY(!state.qrData().isEmpty());
            QVERIFY(state.qrImageUrl().startsWith(u"data:image/png;base64,"));
            QVERIFY(!qrCodeImage(state.qrData()).isNull());
            // One second is less than the 2 s step that brings on a poll in the other tests, so
            // only the countdown moves: 300 s less 1 s reads 4:59.
            fx.advance(1s);
            QCOMPARE(state.countdownText(), QStringLiteral("Expires in 4:59"));
        }
        // Polling has to run in the awaiting phase and in no other outcome of a start.
        QCOMPARE(state.polling(), phase == int(_QrPairingPhase::awaiting));
    }

    void pollFailures_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("phase");
        QTest::addRow("three tolerated, then pending") << 3 << int(_QrPairingPhase::awaiting);
        QTest::addRow("the fourth ends it") << 4 << int(_QrPairingPhase::error);
    }

    void pollFailures()
    {
        QFETCH(int, failures);
        QFETCH(int, phase);
        PairingFixture fx;
        QVERIFY(fx.open());
        _PlaylistQrPairingDialogState state(fx.scope(), fx.profile(), fx.clock);
        state.open();
        QTRY_COMPARE(state.phase(), _QrPairingPhase::awaiting);
        fx.account->script(
            QStringLiteral("POST /pairing/playlist/token"), FaultSwitch::withStatus(500).times(failures));
        // Each 2 s step brings one poll, and its failure must be counted before the clock moves
        // again. With four failures the count runs 1, 2, 3, 4 and the last one ends the pairing.
        for (int i = 1; i <= failures; ++i) {
            fx.advance(2s);
            QTRY_COMPARE(state.pollFailures(), i == 4 ? 4 : i);
        }
        QTRY_COMPARE(int(state.phase()), phase);
        if (phase == int(_QrPairingPhase::awaiting)) {
            fx.advance(2s); // pending: the count starts again
            QTRY_COMPARE(state.pollFailures(), 0);
            QVERIFY(state.polling());
        } else {
            QVERIFY(!state.polling());
            // A new code starts over.
            state.regenerate();
            QTRY_COMPARE(state.phase(), _QrPairingPhase::awaiting);
            QCOMPARE(state.pollFailures(), 0);
        }
    }

    // Approval and expiry are tracked apart: running out of time changes the phase but does not
    // take back an approval already received.
    void approvedThenExpired()
    {
        PairingFixture fx;
        QVERIFY(fx.open());
        _PlaylistQrPairingDialogState state(fx.scope(), fx.profile(), fx.clock);
        QSignalSpy finished(&state, &_PlaylistQrPairingDialogState::finished);
        state.open();
        QTRY_COMPARE(state.phase(), _QrPairingPhase::awaiting);
        // Kept so the test can show that approval changes the text without fixing its wording.
        const QString before = state.instruction();
        QVERIFY(fx.account->approvePairing(state.userCode(), fx.playlistJson()));
        // Approving happens on the account side only; the state learns of it from its next poll.
        fx.advance(2s);
        QTRY_VERIFY(state.approved());
        QVERIFY(!state.polling());
        QVERIFY(state.instruction() != before);
        // With the 2 s already spent this makes 302 s, past the 300 s lifetime. Polling has
        // stopped by now, so the expiry comes from the state's own countdown and not from an
        // answer.
        fx.advance(300s);
        QCOMPARE(state.phase(), _QrPairingPhase::expired);
        QVERIFY(state.approved()); // Done stays offered
        state.done();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        // Closing after Done must not report a second result, so the count stays at one and the
        // true already sent stands.
        state.dismiss();
        QCOMPARE(finished.size(), 1);
    }

    // Here the account says the code has expired after only 2 s, long before the countdown could.
    // The phase therefore has to come from the poll's answer.
    void expiredAnswer()
    {
        PairingFixture fx;
        QVERIFY(fx.open());
        _PlaylistQrPairingDialogState state(fx.scope(), fx.profile(), fx.clock);
        state.open();
        QTRY_COMPARE(state.phase(), _QrPairingPhase::awaiting);
        fx.account->expirePairings();
        fx.advance(2s);
        QTRY_COMPARE(state.phase(), _QrPairingPhase::expired);
        QVERIFY(!state.polling());
        QVERIFY(!state.approved());
    }

    // Each row breaks one condition and keeps the other: a valid remote id without a session, then
    // a session with an empty remote id.
    void scanPreconditions_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("remoteId");
        QTest::addColumn<QString>("error");
        QTest::addRow("signed out") << false << kDemoRemote << "Sign in to your OrvanelTV account first";
        QTest::addRow("no account profile") << true << ""
                                            << "Choose an OrvanelTV account profile before saving a playlist";
    }

    void scanPreconditions()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, remoteId);
        QFETCH(QString, error);
        PairingFixture fx;
        QVERIFY(fx.open(signedIn));
        _EditProviderDialogHostState host(fx.scope(), std::nullopt, fx.profile(remoteId));
        bool shown = false;
        // Would answer as if Done had been pressed, so the flag is what proves that the host
        // stopped before opening the dialog.
        host.setPairingDialog([&shown](ViewerProfile) -> QCoro::Task<bool> {
            shown = true;
            co_return true;
        });
        // A refusal is no failed task: the scan completes normally and the reason is left in
        // host.error().
        QVERIFY(runTask(host._scanWithPhone()).ok());
        QCOMPARE(host.error(), error);
        QVERIFY(!shown);
    }

    // The downloads column counts starts of a refresh, not successes, so the rows whose first load
    // fails or is cancelled still expect 1.
    void scanThenApply_data()
    {
        QTest::addColumn<QString>("how"); // "done", "done, unchanged", "backdrop"
        QTest::addColumn<int>("downloads");
        QTest::addColumn<QStringList>("snacks");
        // "": a start that only counts; else the refresh engine, whose first load "fails" or is
        // "cancelled" by the viewer while the dialog follows it.
        QTest::addColumn<QString>("load");
        QTest::addRow("Done with a new playlist") << "done" << 1 << QStringList {"Playlists updated"} << "";
        QTest::addRow("Done before approval, playlist unchanged")
            << "done, unchanged" << 0 << QStringList {"Playlists updated"} << "";
        QTest::addRow("backdrop") << "backdrop" << 0 << QStringList {} << "";
        // Said as Save says it.
        QTest::addRow("Done, the new playlist's first load fails")
            << "done" << 1 << QStringList {"Saved, but active playlist refresh failed: Cannot reach server"} << "fails";
        QTest::addRow("Done, the new playlist's first load is cancelled")
            << "done" << 1 << QStringList {"Saved, but active playlist refresh failed: Playlist loading cancelled"}
            << "cancelled";
    }

    void scanThenApply()
    {
        QFETCH(QString, how);
        QFETCH(int, downloads);
        QFETCH(QStringList, snacks);
        QFETCH(QString, load);
        PairingFixture fx;
        QVERIFY(fx.open());
        // Stored and made active before the host exists, so the playlist the scan brings in
        // belongs to the active profile.
        const ViewerProfile profile = fx.profile();
        QVERIFY(runTask(fx.storage().upsertViewerProfile(profile)).ok());
        activeProfileIdProvider(fx.scope())->activate(profile.id, fx.storage());

        int started = 0;
        if (!load.isEmpty()) {
            // The load function needs the engine in order to cancel it, but is written before the
            // engine exists. Both share this holder, which is filled in once the engine is
            // constructed; the QPointer turns null if the engine is deleted.
            auto engine = std::make_shared<QPointer<PlaylistBackgroundRefreshNotifier>>();
            PlaylistRefreshDependencies deps;
            deps.refreshXtream = [&started, load, engine](XtreamRefreshInputs in) -> QCoro::Task<QSet<QString>> {
                ++started;
                in.hooks.progress(0.25, QStringLiteral("Loading live TV 1/4..."));
                // Suspends once after reporting progress, so the load ends later from the event
                // loop and not inside the call that started it.
                co_await yieldToEventLoop();
                if (load == u"fails")
                    throw AppException(QStringLiteral("Cannot reach server"));
                // The viewer presses the status pill's cross meanwhile.
                if (*engine)
                    (*engine)->cancel();
                // The cancelled load still returns a normal result. The expected snack shows that
                // the cancellation counts, not the value returned.
                co_return QSet<QString> {QStringLiteral("live")};
            };
            deps.awaitHomeRail = [](int) -> QCoro::Task<> { co_return; };
            deps.clock = &fx.clock;
            *engine = new PlaylistBackgroundRefreshNotifier(fx.scope(), std::move(deps), &fx.scope());
            // With the engine in place of the usual one, the host is given no start function of
            // its own below, so its refresh goes through this engine.
            fx.scope().override(kPlaylistBackgroundRefreshKey, engine->data());
        }
        _EditProviderDialogHostState host(fx.scope(), std::nullopt, profile);
        if (load.isEmpty()) {
            host.setRefreshStart([&started]() -> QCoro::Task<> {
                ++started;
                co_return;
            });
        }
        QStringList shownSnacks;
        connect(&host, &_EditProviderDialogHostState::snackRequested, this,
            [&shownSnacks](const QString &text) { shownSnacks << text; });
        // Kept outside the coroutine so the test can press the dialog's buttons while the scan is
        // suspended waiting for it.
        std::unique_ptr<_PlaylistQrPairingDialogState> pairing;
        bool result = false;
        host.setPairingDialog([&](ViewerProfile p) -> QCoro::Task<bool> {
            pairing = std::make_unique<_PlaylistQrPairingDialogState>(fx.scope(), p, fx.clock);
            // Connected before the wait below, so the result is already recorded when the signal
            // resumes the coroutine.
            connect(pairing.get(), &_PlaylistQrPairingDialogState::finished, [&result](bool r) { result = r; });
            pairing->open();
            SignalWait finished = nextSignal(pairing.get(), &_PlaylistQrPairingDialogState::finished);
            co_await finished;
            co_return result;
        });
        // Held and not awaited yet: the scan can finish only after the test has pressed something
        // in the dialog, so waiting here would never end.
        auto scan = host._scanWithPhone();
        QTRY_VERIFY(pairing && pairing->phase() == _QrPairingPhase::awaiting);
        // The "done, unchanged" row skips the approval, so the account has nothing new when Done
        // is pressed and no download starts.
        if (how == u"done") {
            QVERIFY(fx.account->approvePairing(pairing->userCode(), fx.playlistJson()));
            fx.advance(2s);
            QTRY_VERIFY(pairing->approved());
        }
        if (how == u"backdrop")
            pairing->dismiss();
        else
            pairing->done();
        QVERIFY(runTask(std::move(scan), 8000).ok());
        QCOMPARE(started, downloads);
        QCOMPARE(shownSnacks, snacks);
        // Only the backdrop leaves the host open. Done closes it even when the first load then
        // fails or is cancelled.
        QCOMPARE(host.isShown(), how == u"backdrop");
        // The credential is kept whenever a new playlist arrived, whatever became of its first
        // load.
        QCOMPARE(credentialProvider(fx.scope())->hasCredential(), downloads > 0);
        QVERIFY(!host.syncing());
        // A failed load is told through the snack alone, so the host's error text stays empty in
        // every row.
        QVERIFY(host.error().isEmpty());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below; without
// it the Q_OBJECT members would be undefined at link time.
QTEST_MAIN(TestPlaylistPairing)
#include "tst_playlist_pairing.moc"
