// What covers the picture while playback waits or fails, on the fake clock: the playback issue
// overlay (patience after 12 s or 18 s, errors before opening, errors after it confirmed by a
// stall, nothing during an interruption, a fresh wait for a new engine); the black cover until
// the first picture (at most 12 s), the dimmed spinner after 160 ms of buffering and during an
// interruption, and the "Connection lost" card 30 s into an interruption.

#include "player_flow_fixture.h"
#include "player_test_fixture.h"
#include "qml_test_support.h"

#include "features/player/player_seams.h"
#include "features/player/state/vod_interruption.h"
#include "features/player/widgets/playback_issue_state.h"
#include "features/player/widgets/vod_buffering_state.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

const QString kMovie = QStringLiteral("/player/movie/10?ext=mp4&title=Harbour");
const QString kLive = QStringLiteral("/player/live/7?title=News");

PlaybackMicros seconds(double s)
{
    return PlaybackMicros(static_cast<qint64>(s * 1000000));
}

} // namespace

// Drives the issue panel and the picture cover through a real screen model, with the engine, the
// health monitor and the clock faked. Each slot opens a FlowFixture, waits with settle() until the
// model has its player state, and then plays engine signals and clock steps against the state
// under test. Time limits are checked in pairs, one millisecond before the limit and exactly on
// it, so a changed limit or comparison fails. The order matters: f.engine() is read after the
// player state exists.
class PlayerIssueOverlayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row names a script and the outcome expected once it has run. The columns shown and error
    // are separate because an error can be held while the panel is hidden, as in the interruption
    // row, which ends with shown false and error true.
    void issueOverlay_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("issues"); // calls of the health monitor
        QTest::addColumn<int>("stalls"); // stalls confirmed to the recovery
        QTest::addRow("live without a video size after 12 s")
            << QStringLiteral("live-no-video") << true << false << 0 << 0;
        QTest::addRow("movie duration at 3 s") << QStringLiteral("duration") << false << false << 0 << 0;
        QTest::addRow("movie error at 10 s before opening") << QStringLiteral("early-error") << true << true << 1 << 0;
        // This row and the next sit on either side of the progress limit. Playback stands at 30 s
        // when the error comes; reaching 30.4 s within 5 s still counts as stalled, while 30.5 s
        // counts as playing on and drops the error.
        QTest::addRow("error after opening, 0.4 s on") << QStringLiteral("stall-0.4") << true << true << 1 << 1;
        QTest::addRow("error after opening, 0.5 s on") << QStringLiteral("stall-0.5") << false << false << 0 << 0;
        // The stall is judged as for a movie and reaches the health monitor, but no stall is
        // confirmed to the recovery for a channel, hence 1 issue and 0 stalls.
        QTest::addRow("live error after opening, stalled") << QStringLiteral("live-stall") << true << true << 1 << 0;
        QTest::addRow("error during an interruption") << QStringLiteral("interrupted") << false << true << 1 << 0;
        QTest::addRow("picture after the patience panel") << QStringLiteral("late-picture") << false << false << 0 << 0;
        QTest::addRow("recovery gave up on a movie that played") << QStringLiteral("gave-up") << true << true << 1 << 0;
    }
    void issueOverlay()
    {
        QFETCH(QString, script);
        FlowFixture f;
        QVERIFY(f.open());
        // The fake is installed before the screen is built, and the pointer is kept so that
        // stallsConfirmed can be read after the script has run.
        auto *recovery = new FakeRecovery;
        installPlayerRecovery(f.scope(), recovery);
        VodInterruptionNotifier *interruption = vodInterruptionProvider(f.scope(), f.clock);
        // The prefix of the script name picks the route. "live-stall" therefore opens a channel
        // and does not match the "stall" prefix, which is why the stall branch below names it
        // separately.
        const bool live = script.startsWith(QLatin1String("live"));
        // A movie opens by playing; these wait for its signs.
        f.engines.playsOnOpen = live || script.startsWith(QLatin1String("stall"));
        auto screen = f.screen(live ? kLive : kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        PlaybackIssueState issue;
        issue.setModel(screen.get());
        FakePlaybackEngine *engine = f.engine();
        // Taken as a baseline, so the final check counts failures reported by the script alone and
        // not those from opening the screen.
        const int failedBefore = f.health.failed;

        if (script == QLatin1String("live-no-video")) {
            // Sound plays, but a live channel counts as open only with its picture.
            f.clock.advance(Millis(11999));
            // At 11999 ms the panel must still be hidden; the next millisecond completes the 12 s
            // a channel is given.
            QVERIFY(!issue.shown());
            f.clock.advance(Millis(1));
            QCOMPARE(issue.title(), QStringLiteral("Still trying to open the stream"));
            QVERIFY(issue.message().startsWith(QStringLiteral("Live channels can take a moment.")));
        } else if (script == QLatin1String("duration")) {
            // A duration is enough to count a movie as opened, even without a picture. The further
            // 20 s bring the clock to 23 s, past the 18 s limit for movies, so a patience timer
            // left running would show the panel and fail the row.
            f.clock.advance(Millis(3000));
            engine->setDuration(seconds(60));
            f.clock.advance(Millis(20000));
        } else if (script == QLatin1String("early-error")) {
            // The clock is not moved between the error and the title check: before opening there
            // is no playback that could prove the error harmless, so the panel has to show at
            // once.
            f.clock.advance(Millis(10000));
            engine->reportError(QStringLiteral("Failed to open: server returned 500"));
            QCOMPARE(issue.title(), QStringLiteral("Playback could not start"));
            QVERIFY(issue.message().startsWith(QStringLiteral("This title may be unavailable from the provider.\n\n")));
            // The patience timer no longer turns an error into patience.
            f.clock.advance(Millis(10000));
            // The clock now stands at 20 s, 2 s past the moment when the patience text would have
            // come.
            QVERIFY(issue.hasError());
        } else if (script.startsWith(QLatin1String("stall")) || script == QLatin1String("live-stall")) {
            // The engine was told to play on open, which is enough for a movie; a channel also
            // needs a picture size before opened() holds. Without it the error would be taken as
            // one before opening and shown without the stall check.
            if (live)
                engine->setVideo(1280, 720);
            QVERIFY(issue.opened());
            // The position is set before the error because it is the reference for the stall
            // check. The error then stays hidden for 5 s: nothing shows at 4999 ms, the position
            // moves by 0.4 s or 0.5 s, and the last millisecond brings the verdict.
            engine->setPosition(seconds(30));
            engine->reportError(QStringLiteral("demuxer error"));
            f.clock.advance(Millis(4999));
            QVERIFY(!issue.shown());
            engine->setPosition(seconds(script == QLatin1String("stall-0.5") ? 30.5 : 30.4));
            f.clock.advance(Millis(1));
        } else if (script == QLatin1String("interrupted")) {
            // The movie has not opened, so the error shows immediately. The interruption then
            // hides the panel without forgetting the error, and clearing it brings the same error
            // back. The second begin() leaves the panel hidden for the final checks, and the issue
            // count stays at 1 through all the toggling.
            engine->reportError(QStringLiteral("Connection timed out"));
            QVERIFY(issue.shown());
            interruption->begin(60000, 12000);
            QVERIFY(!issue.shown());
            QVERIFY(issue.hasError());
            interruption->clear();
            QVERIFY(issue.shown());
            interruption->begin(60000, 12000);
        } else if (script == QLatin1String("gave-up")) {
            // It played, stopped, and nothing was left to try: said at once, with the retry.
            engine->setVideo(1280, 720);
            engine->setDuration(seconds(60));
            // 30 s is well past the 18 s limit, so the panel that follows can come from the
            // give-up alone and not from waiting.
            f.clock.advance(Millis(30000));
            QVERIFY(!issue.shown());
            // The give-up arrives through the player, not as an engine error. It needs no stall
            // check and no clock step, so the title is read straight after the call.
            f.player->reportVodRecoveryGaveUp();
            QCOMPARE(issue.title(), QStringLiteral("Playback could not start"));
            QVERIFY(issue.message().startsWith(QStringLiteral("This title may be unavailable from the provider.\n\n")));
        } else if (script == QLatin1String("late-picture")) {
            f.clock.advance(Millis(18000));
            // Patience is a state of its own: slow() holds without hasError(), and the first
            // picture withdraws it, leaving nothing shown and nothing counted as an issue.
            QVERIFY(issue.slow());
            QVERIFY(issue.message().startsWith(QStringLiteral("The stream is taking longer")));
            engine->setVideo(1280, 720);
        }
        QFETCH(bool, shown);
        QFETCH(bool, error);
        QFETCH(int, issues);
        QFETCH(int, stalls);
        QCOMPARE(issue.shown(), shown);
        QCOMPARE(issue.hasError(), error);
        QCOMPARE(f.health.failed - failedBefore, issues);
        QCOMPARE(recovery->stallsConfirmed, stalls);
    }

    // The window hands the panel its model before the model has its services (and so its
    // player): a give-up still reaches the viewer.
    void aGiveUpIsToldWhenTheModelGetsItsPlayerLater()
    {
        FlowFixture f;
        QVERIFY(f.open());
        installPlayerRecovery(f.scope(), new FakeRecovery);
        // The movie is pushed on top of the home page so that the router has player arguments to
        // give when setArgs() asks for them below.
        f.router->go(QStringLiteral("/"));
        f.router->push(kMovie);
        // Built by hand instead of through f.screen(), because the test depends on the order of
        // the setters.
        PlayerScreenModel screen;
        screen.setFrameClock(&f.frames);
        screen.setClock(&f.clock);
        screen.setWindowSeam(&f.window);
        screen.setRouter(f.router.get());
        PlaybackIssueState issue;
        // The panel gets a model that has no services and no player yet. It must notice the player
        // when setServices() brings it; a panel that looked for the player just once, here, would
        // never hear the give-up.
        issue.setModel(&screen);
        screen.setArgs(f.router->playerArgs());
        screen.setServices(f.services.get());
        QVERIFY(FlowFixture::settle([&] { return screen.hasPlayerState(); }));
        FakePlaybackEngine *engine = f.engine();
        // With a picture and a duration the movie counts as opened, so neither patience nor an
        // error before opening can explain the panel that appears later.
        engine->setVideo(1280, 720);
        engine->setDuration(seconds(60));
        QVERIFY(!issue.shown());
        f.player->reportVodRecoveryGaveUp();
        QVERIFY(issue.shown());
        QCOMPARE(issue.title(), QStringLiteral("Playback could not start"));
    }

    // A new engine (another channel, a reopen, a source switch) hides the patience panel and
    // waits 12 s again.
    void newEngineRestartsTheWait()
    {
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kLive);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        PlaybackIssueState issue;
        issue.setModel(screen.get());
        f.clock.advance(Millis(12000));
        QVERIFY(issue.slow());
        // The number of engines is taken before the route changes. The wait below needs it, since
        // hasPlayerState() alone could still be true for the old channel and let the test go on
        // too early.
        const qsizetype engines = f.engines.made.size();
        f.router->replace(QStringLiteral("/player/live/8?title=Sport"));
        QVERIFY(FlowFixture::settle([&] { return f.engines.made.size() > engines && screen->hasPlayerState(); }));
        QVERIFY(!issue.shown());
        // Counted from the new engine: hidden at 11 s, shown at 12 s. The clock as a whole is then
        // at 24 s, so a wait still measured from the first engine would have shown the panel too
        // soon.
        f.clock.advance(Millis(11000));
        QVERIFY(!issue.shown());
        f.clock.advance(Millis(1000));
        QVERIFY(issue.slow());
    }

    // The hint column tells whether the advice about the connection is added. A server that
    // answered 404 or 403 was reached, so the advice is left out; a timeout or an error without
    // details keeps it.
    void errorText_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("hint");
        QTest::addRow("404 on a movie") << false << QStringLiteral("HTTP error 404 Not Found") << false;
        QTest::addRow("403 on a channel") << true << QStringLiteral("HTTP error 403 Forbidden") << false;
        QTest::addRow("timeout on a channel") << true << QStringLiteral("Connection timed out") << true;
        QTest::addRow("no details") << false << QString() << true;
    }
    void errorText()
    {
        QFETCH(bool, live);
        QFETCH(QString, error);
        QFETCH(bool, hint);
        const PlaybackErrorInfo info = _classifyPlaybackError(error);
        const QString text = _playbackIssueErrorText(live, info);
        const QString lead = live ? QStringLiteral("This live channel may be unavailable from the provider.")
                                  : QStringLiteral("This title may be unavailable from the provider.");
        // The middle part is taken from the classified error itself, so this checks how lead,
        // reason and hint are put together and does not pin the wording of the reason.
        QString expected = lead + QStringLiteral("\n\n") + info.localized();
        if (hint)
            expected += QStringLiteral("\n\nAlso check your internet connection.");
        QCOMPARE(text, expected);
    }

    void buffering_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addRow("100 ms blip") << QStringLiteral("blip");
        QTest::addRow("2 s buffering") << QStringLiteral("buffering");
        QTest::addRow("first picture at 3 s") << QStringLiteral("picture");
        QTest::addRow("audio only") << QStringLiteral("audio");
    }
    void buffering()
    {
        QFETCH(QString, script);
        FlowFixture f;
        QVERIFY(f.open());
        // The notifier returned is not used here; the call hands the fake clock to the scope's
        // interruption state before the screen is built.
        vodInterruptionProvider(f.scope(), f.clock);
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        VodBufferingState cover;
        cover.setModel(screen.get());
        // Attaching the model is enough to bring up the black cover; no buffering signal has been
        // sent yet.
        QVERIFY(cover.shown());
        QVERIFY(cover.opaque());

        // The picture lifts the cover at once, long before its 12 s limit.
        if (script == QLatin1String("picture")) {
            f.clock.advance(Millis(3000));
            QVERIFY(cover.opaque());
            f.engine()->setVideo(1280, 720);
            QVERIFY(!cover.shown());
            return;
        }
        // No picture ever comes here. The cover must still leave at exactly 12 s, or a stream with
        // sound alone would stay behind black for good.
        if (script == QLatin1String("audio")) {
            f.clock.advance(Millis(11999));
            QVERIFY(cover.opaque());
            f.clock.advance(Millis(1));
            QVERIFY(!cover.shown());
            return;
        }
        // The picture has to come first: it removes the black cover, so whatever shows from here
        // on is the dimmed spinner.
        f.engine()->setVideo(1280, 720);
        QVERIFY(!cover.shown());
        f.engine()->setBuffering(true);
        // Buffering ends after 100 ms, short of the 160 ms delay. The extra 500 ms would reveal a
        // delay timer that was not stopped when buffering ended.
        if (script == QLatin1String("blip")) {
            f.clock.advance(Millis(100));
            f.engine()->setBuffering(false);
            f.clock.advance(Millis(500));
            QVERIFY(!cover.shown());
            return;
        }
        // Hidden at 159 ms, shown at 160 ms, and dimmed rather than black because a picture
        // already exists. Another 1840 ms complete the 2 s of the row name, and the spinner leaves
        // without a delay of its own.
        f.clock.advance(Millis(159));
        QVERIFY(!cover.shown());
        f.clock.advance(Millis(1));
        QVERIFY(cover.shown());
        QVERIFY(!cover.opaque());
        f.clock.advance(Millis(1840));
        f.engine()->setBuffering(false);
        QVERIFY(!cover.shown());
    }

    // In the video layer the cover's ring turns until the issue panel shows; its title and
    // message then take the centre alone.
    void theRingLeavesTheCentreToTheIssuePanel_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addRow("error before opening") << true;
        QTest::addRow("patience") << false;
    }
    void theRingLeavesTheCentreToTheIssuePanel()
    {
        QFETCH(bool, error);
        FlowFixture f;
        QVERIFY(f.open());
        vodInterruptionProvider(f.scope(), f.clock);
        // The movie waits for its signs of opening.
        f.engines.playsOnOpen = false;
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        // Declared after the screen and before the root item: locals are destroyed in reverse
        // order, so the QML item goes first, then its engine, then the model it shows.
        QQmlEngine engine;
        QString problem;
        const std::unique_ptr<QObject> root = createQml(engine,
            "import QtQuick\nimport Orvanel.Features.Player\n"
            "PlayerVideoLayer { width: 1280; height: 720 }",
            &problem, {{QStringLiteral("model"), QVariant::fromValue(screen.get())}});
        QVERIFY2(root, qPrintable(problem));
        auto *layer = qobject_cast<QQuickItem *>(root.get());
        // The items are found by their objectName in the QML. A renamed item gives a null pointer,
        // which the check below catches before it is used.
        auto *ring = layer->findChild<QQuickItem *>(QStringLiteral("vodBufferingRing"));
        auto *panel = layer->findChild<QQuickItem *>(QStringLiteral("playbackIssueOverlay"));
        QVERIFY(ring && panel);
        QVERIFY(ring->isVisible());
        QVERIFY(!panel->isVisible());

        if (error) {
            f.clock.advance(Millis(10000));
            f.engine()->reportError(QStringLiteral("Failed to open: server returned 500"));
        } else {
            // Past the black cover's 12 s the ring stays while the stream buffers.
            f.engine()->setBuffering(true);
            f.clock.advance(Millis(18000));
        }
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->property("issue").value<QObject *>()->property("hasError").toBool(), error);
        // The cover itself is still up, so the ring is hidden because of the panel and not because
        // the whole cover has gone. In the error case the clock is at 10 s, inside the 12 s of the
        // black cover; in the patience case buffering keeps the cover.
        QVERIFY(layer->findChild<QQuickItem *>(QStringLiteral("vodBufferingOverlay"))->isVisible());
        QVERIFY(!ring->isVisible());
    }

    // An interruption dims the picture at once; its card comes 30 s after it began (at once
    // when it is older), stays closed once closed, and comes back with a new interruption.
    void interruptionNotice()
    {
        FlowFixture f;
        QVERIFY(f.open());
        VodInterruptionNotifier *interruption = vodInterruptionProvider(f.scope(), f.clock);
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        // The picture clears the black cover first, so the cover seen after begin() belongs to the
        // interruption.
        f.engine()->setVideo(1280, 720);
        VodBufferingState cover;
        cover.setModel(screen.get());

        interruption->begin(60000, 12000);
        QVERIFY(cover.shown());
        QVERIFY(!cover.opaque());
        f.clock.advance(Millis(29999));
        QVERIFY(!cover.noticeShown());
        f.clock.advance(Millis(1));
        QVERIFY(cover.noticeShown());
        // Closing the card hides the notice; the state remembers this for the current
        // interruption, and a new begin() after clear() is needed to show it again.
        cover.dismissNotice();
        QVERIFY(!cover.noticeShown());

        // A new interruption re-arms the card.
        interruption->clear();
        QVERIFY(!cover.shown());
        f.clock.advance(Millis(1000));
        interruption->begin(60000, 15000);
        QVERIFY(!cover.noticeShown());
        f.clock.advance(Millis(30000));
        QVERIFY(cover.noticeShown());

        // A screen that finds an interruption 40 s old shows the card at once.
        VodBufferingState late;
        // The second interruption is now 30 + 10 = 40 s old. This state is new and has counted
        // none of that time, so the age must come from the interruption and not from a timer
        // started in setModel().
        f.clock.advance(Millis(10000));
        late.setModel(screen.get());
        QVERIFY(late.noticeShown());
    }
};

// Unlike the menu tests, this needs an application with GUI support, because one slot creates Qt
// Quick items. The moc include is required since the Q_OBJECT class is declared in a source file.
QTEST_MAIN(PlayerIssueOverlayTest)
#include "tst_player_issue_overlay.moc"
