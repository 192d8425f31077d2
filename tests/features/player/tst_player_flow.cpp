// The player screen's flow without a window: the key table, the order of Escape and back, how
// the controls hide on the fake clock, the wheel's tray rule, channel and episode switches in
// place, the series queue of the route, the cast listener and the seek badge's wording.

#include "player_flow_fixture.h"
#include "whole_number_cases.h"

#include "core/media/history/watch_history_notifier.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "features/player/next_up/next_up_monitor.h"
#include "features/player/player_seams.h"
#include "features/player/seek_feedback.h"
#include "l10n/app_translations.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/route_location.h"
#include "shared/widgets/app_snack_host.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The path is kind then id, so the id is segment 2 of the parsed location, which the tests below
// read back. kEpisode names episode 1200 of series 301, the first entry of the queue that
// startLakeQueue builds; change one and the other has to follow, since a route whose episode is
// missing from the queue makes the player drop that queue.
const QString kMovie = QStringLiteral("/player/movie/10?ext=mp4&title=Harbour");
const QString kLive = QStringLiteral("/player/live/7?title=News");
const QString kEpisode = QStringLiteral("/player/series/1200?ext=mkv&seriesId=301&title=Lake");

// Only the fields the tests rely on are filled; the rest keep their defaults. The container
// extension is the same mkv that kEpisode carries in its query.
SeriesEpisodeQueueEntry entry(const QString &id, const QString &title, int season = 1)
{
    SeriesEpisodeQueueEntry e;
    e.episodeId = id;
    e.containerExtension = QStringLiteral("mkv");
    e.title = title;
    e.seasonNumber = season;
    return e;
}

// Two episodes, so index 0 is 1200, index 1 is 1201 and index 2 is already out of range. The
// series name and the entry titles matter too: the history tests store "La Maison du Lac - Deux",
// which is this series name joined to the title of entry 1, and an entry under another name is not
// counted.
void startLakeQueue(Scope &scope)
{
    seriesPlaybackQueueProvider(scope)->startQueue({entry(QStringLiteral("1200"), QStringLiteral("Pilote")),
                                                       entry(QStringLiteral("1201"), QStringLiteral("Deux"))},
        QStringLiteral("http://img.test/lake.jpg"), 301, QStringLiteral("La Maison du Lac"), 0);
}

// Error, diagnostics and the resume flag are left at their defaults, so a state built here stands
// for a plain running cast. With playing false the receiver is still connected, only paused. The
// name is passed on untouched, blanks included, which castListener uses for its nameless device.
PlayerCastState castingTo(const QString &device, bool playing)
{
    PlayerCastState state;
    state.casting = true;
    state.castPlaying = playing;
    state.deviceName = device;
    return state;
}

// A history refresh that fails, so the player's disposal throws.
class FailingHistoryRefresh final : public PlayerWatchHistoryRefresh {
public:
    QCoro::Task<> refresh() override
    {
        throw std::runtime_error("history unavailable");
        // Not reached, but it makes the function a coroutine. The exception is then kept in the
        // task and surfaces where the task is awaited; without this line it would be thrown
        // straight out of the call to refresh().
        co_return;
    }
};

// What a row asks of the screen before the key.
enum class Preset { none, channelTray, episodeTray, fullScreen };

} // namespace

// QTest stores and fetches column values through Qt's meta-type system, which has to know Preset.
// The macro specializes a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Preset)

class PlayerFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each data row, also when a check failed and the test function
    // returned early. The translations are one shared instance, so a French or Spanish row that
    // restored English itself would leave its language behind on failure.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    // The seek, skip and toggle columns count from a fresh fixture, so 0 means the key did nothing
    // there. The controls are hidden just before the key, so controlsShown tells whether the key
    // brought them up. In these rows handled and controlsShown agree: a key the player turns down
    // leaves the controls hidden.
    void keyTable_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("casting");
        QTest::addColumn<Preset>("preset");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("localSeeks");
        QTest::addColumn<int>("castSkips");
        QTest::addColumn<bool>("paused"); // the local engine after the key
        QTest::addColumn<int>("castToggles");
        QTest::addColumn<bool>("trayOpen"); // either tray, after the key
        QTest::addColumn<bool>("controlsShown");

        // clang-format off
        QTest::newRow("space pauses") << kMovie << false << Preset::none << int(Qt::Key_Space) << false << true << 0 << 0 << true << 0 << false << true;
        QTest::newRow("media play/pause") << kMovie << false << Preset::none << int(Qt::Key_MediaTogglePlayPause) << false << true << 0 << 0 << true << 0 << false << true;
        // An auto-repeated press is turned down, so the film plays on and the controls stay
        // hidden. Acting on repeats would flip between play and pause for as long as the key is
        // held.
        QTest::newRow("held space acts once") << kMovie << false << Preset::none << int(Qt::Key_Space) << true << false << 0 << 0 << false << 0 << false << false;
        // The local engine is paused here because the cast started, not because of the key. The
        // key goes to the receiver, which is the one toggle counted.
        QTest::newRow("space while casting") << kMovie << true << Preset::none << int(Qt::Key_Space) << false << true << 0 << 0 << true << 1 << false << true;
        QTest::newRow("right skips") << kMovie << false << Preset::none << int(Qt::Key_Right) << false << true << 1 << 0 << false << 0 << false << true;
        QTest::newRow("held right") << kMovie << false << Preset::none << int(Qt::Key_Right) << true << false << 0 << 0 << false << 0 << false << false;
        QTest::newRow("left skips") << kMovie << false << Preset::none << int(Qt::Key_Left) << false << true << 1 << 0 << false << 0 << false << true;
        // The skip goes to the receiver and the local engine gets no seek; as in the other casting
        // row, it is paused by the cast itself.
        QTest::newRow("right while casting") << kMovie << true << Preset::none << int(Qt::Key_Right) << false << true << 0 << 1 << true << 0 << false << true;
        // A live channel takes the key and shows the controls but records no seek, so handled is
        // true while localSeeks stays 0.
        QTest::newRow("right on live") << kLive << false << Preset::none << int(Qt::Key_Right) << false << true << 0 << 0 << false << 0 << false << true;
        // A movie has no tray to open, so Down is left unhandled, unlike the two rows that follow.
        QTest::newRow("down on a movie") << kMovie << false << Preset::none << int(Qt::Key_Down) << false << false << 0 << 0 << false << 0 << false << false;
        QTest::newRow("down on live") << kLive << false << Preset::none << int(Qt::Key_Down) << false << true << 0 << 0 << false << 0 << true << true;
        QTest::newRow("down on an episode") << kEpisode << false << Preset::none << int(Qt::Key_Down) << false << true << 0 << 0 << false << 0 << true << true;
        // Up is taken only when there is a tray to close; with none open it is left unhandled and
        // the controls stay hidden.
        QTest::newRow("up without tray") << kLive << false << Preset::none << int(Qt::Key_Up) << false << false << 0 << 0 << false << 0 << false << false;
        QTest::newRow("up closes the channel tray") << kLive << false << Preset::channelTray << int(Qt::Key_Up) << false << true << 0 << 0 << false << 0 << false << true;
        QTest::newRow("up closes the episode tray") << kEpisode << false << Preset::episodeTray << int(Qt::Key_Up) << false << true << 0 << 0 << false << 0 << false << true;
        // The columns cover only the key being taken. The change to full screen finishes later, so
        // the test body waits for it separately for F and F11.
        QTest::newRow("f") << kMovie << false << Preset::none << int(Qt::Key_F) << false << true << 0 << 0 << false << 0 << false << true;
        QTest::newRow("f11") << kMovie << false << Preset::none << int(Qt::Key_F11) << false << true << 0 << 0 << false << 0 << false << true;
        QTest::newRow("other key") << kMovie << false << Preset::none << int(Qt::Key_A) << false << false << 0 << 0 << false << 0 << false << false;
        // clang-format on
    }
    // Each row builds its own fixture, brings the screen into the asked state, hides the controls
    // and then hands the key straight to the model, without a window or a key event. The returned
    // value is what tells a caller whether the key was used up.
    void keyTable()
    {
        QFETCH(QString, location);
        QFETCH(bool, casting);
        QFETCH(Preset, preset);
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, handled);
        QFETCH(int, localSeeks);
        QFETCH(int, castSkips);
        QFETCH(bool, paused);
        QFETCH(int, castToggles);
        QFETCH(bool, trayOpen);
        QFETCH(bool, controlsShown);

        FlowFixture f;
        QVERIFY(f.open());
        startLakeQueue(f.scope());
        auto screen = f.screen(location);
        // Waits until the player exists; the checks below read the engine's seeks and playing
        // state, and the cast step expects an engine it can pause.
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        if (preset == Preset::channelTray)
            screen->setChannelTrayVisible(true);
        if (preset == Preset::episodeTray)
            screen->setEpisodeTrayVisible(true);
        if (casting)
            f.cast.set(castingTo(QStringLiteral("Salon"), true));
        // Comes after the presets and the cast, so controls that are visible after the key were
        // brought up by the key and not by the setup.
        screen->hideControlsNow();

        QCOMPARE(screen->onPlayerRootKey(key, repeat), handled);
        QCOMPARE(f.engine()->seeks.size(), localSeeks);
        QCOMPARE(f.cast.skips, castSkips);
        QCOMPARE(!f.engine()->playing(), paused);
        QCOMPARE(f.cast.toggles, castToggles);
        QCOMPARE(screen->channelTrayVisible() || screen->episodeTrayVisible(), trayOpen);
        QCOMPARE(screen->controlsVisible(), controlsShown);
        // Both sides have to agree: the model's own flag and the state of the fake window. They
        // are waited for because the switch does not finish within the key call.
        if (key == Qt::Key_F || key == Qt::Key_F11)
            QVERIFY(FlowFixture::settle([&] { return screen->isFullscreen() && f.window.fullScreen; }));
        // Lets timers due within 100 ms on the fake clock fire, then gives the event loop 10 ms of
        // real time, before the screen and the fixture go out of scope.
        f.clock.advance(Millis(100));
        QTest::qWait(10);
    }

    // Escape: a tray first, then full screen, then the player itself.
    void escapeOrder_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<Preset>("preset");
        QTest::addColumn<bool>("leaves");
        QTest::addRow("episode tray") << kEpisode << Preset::episodeTray << false;
        QTest::addRow("channel tray") << kLive << Preset::channelTray << false;
        QTest::addRow("full screen") << kMovie << Preset::fullScreen << false;
        QTest::addRow("nothing open") << kMovie << Preset::none << true;
    }
    // The first Escape peels off one layer and leaves the player on screen; only then does a
    // second one go back to "/". In the row with nothing open the first Escape already leaves, so
    // that branch ends early.
    void escapeOrder()
    {
        QFETCH(QString, location);
        QFETCH(Preset, preset);
        QFETCH(bool, leaves);
        FlowFixture f;
        QVERIFY(f.open());
        startLakeQueue(f.scope());
        auto screen = f.screen(location);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        if (preset == Preset::channelTray)
            screen->setChannelTrayVisible(true);
        if (preset == Preset::episodeTray)
            screen->setEpisodeTrayVisible(true);
        if (preset == Preset::fullScreen) {
            screen->toggleFullscreen();
            QVERIFY(FlowFixture::settle([&] { return screen->isFullscreen(); }));
        }
        screen->hideControlsNow();

        QVERIFY(screen->onPlayerRootKey(Qt::Key_Escape, false));
        if (leaves) {
            QVERIFY(FlowFixture::settle([&] { return f.router->path() == QStringLiteral("/"); }));
            // An Escape that leaves does not bring the controls up on the way out, in contrast to
            // one that closes a tray or full screen.
            QVERIFY(!screen->controlsVisible());
            return;
        }
        QVERIFY(!screen->channelTrayVisible() && !screen->episodeTrayVisible());
        // Leaving full screen takes a few turns of the event loop, so it is waited for. In the
        // tray rows full screen was not entered and the wait ends at once.
        QVERIFY(FlowFixture::settle([&] { return !screen->isFullscreen(); }));
        QVERIFY(screen->controlsVisible());
        // Real time for a navigation that was queued by the first Escape to run. Without the pause
        // the next check could pass simply because the page had not changed yet.
        QTest::qWait(20);
        QCOMPARE(f.router->screen(), QStringLiteral("PlayerScreen"));
        // The second Escape leaves.
        QVERIFY(screen->onPlayerRootKey(Qt::Key_Escape, false));
        QVERIFY(FlowFixture::settle([&] { return f.router->path() == QStringLiteral("/"); }));
    }

    // Back restores the window first, disposes the player, then pops (or goes home), once;
    // a step that fails is passed over and the screen still leaves.
    void backLeavesOnce_data()
    {
        QTest::addColumn<Preset>("preset");
        QTest::addColumn<bool>("miniPlayer");
        QTest::addColumn<QString>("throwOn");
        QTest::addColumn<bool>("failingDispose");
        QTest::addColumn<bool>("overHome");
        QTest::addColumn<QStringList>("calls");
        // An empty list is an expectation too: a player that left neither full screen nor the mini
        // player makes no window call at all.
        const QStringList none;
        QTest::addRow("plain, popped") << Preset::none << false << QString() << false << true << none;
        QTest::addRow("nothing to pop goes home") << Preset::none << false << QString() << false << false << none;
        QTest::addRow("from full screen")
            << Preset::fullScreen << false << QString() << false << true
            << QStringList {QStringLiteral("leaveFullScreen"), QStringLiteral("titleBar normal")};
        // The fake window notes the call before it fails, so leaveFullScreen is in the list while
        // the title bar step that would follow is not. The screen has to reach "/" all the same.
        QTest::addRow("window refuses to leave full screen")
            << Preset::fullScreen << false << QStringLiteral("leaveFullScreen") << false << true
            << QStringList {QStringLiteral("leaveFullScreen")};
        // The comparison covers order as well as content. The size 1600x900 stands twice: once
        // before the position is restored, and once more as the last step, after the window has
        // had its settle time on the fake clock.
        QTest::addRow("from the mini player")
            << Preset::none << true << QString() << false << true
            << QStringList {QStringLiteral("aspect 0"), QStringLiteral("onTop 0"), QStringLiteral("minimum 900x520"),
                   QStringLiteral("background #000000"), QStringLiteral("corners 0"), QStringLiteral("size 1600x900"),
                   QStringLiteral("position 40,30"), QStringLiteral("titleBar normal"),
                   QStringLiteral("size 1600x900")};
        QTest::addRow("player disposal fails") << Preset::none << false << QString() << true << true << none;
    }
    void backLeavesOnce()
    {
        QFETCH(Preset, preset);
        QFETCH(bool, miniPlayer);
        QFETCH(QString, throwOn);
        QFETCH(bool, failingDispose);
        QFETCH(bool, overHome);
        QFETCH(QStringList, calls);
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie, overHome);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        // Put in place after the player has opened, so the failure meets the way out and not the
        // way in.
        if (failingDispose)
            installPlayerWatchHistoryRefresh(f.scope(), new FailingHistoryRefresh);
        if (preset == Preset::fullScreen) {
            screen->toggleFullscreen();
            QVERIFY(FlowFixture::settle([&] { return screen->isFullscreen(); }));
        }
        if (miniPlayer) {
            screen->togglePictureInPicture();
            // Entering the mini player goes in stages: a frame callback, then a timer on the fake
            // clock, then the window calls. Each stage is waited for before the next is driven,
            // because a frame or a clock step given too early would find nothing pending.
            QVERIFY(FlowFixture::settle([&] { return f.frames.pending() > 0; }));
            f.frames.frame();
            QVERIFY(FlowFixture::settle([&] { return f.clock.pendingTimers() > 0; }));
            f.clock.advance(Millis(32));
            // All calls of the way in have to be recorded before the list is cleared below; a late
            // one would land among the calls expected from goBack.
            QVERIFY(FlowFixture::settle([&] { return f.window.calls.size() >= 12; }));
        }
        f.window.calls.clear();
        // Armed only now, so that entering full screen above still succeeds and just the way out
        // hits the failing call.
        f.window.throwOn = throwOn;
        int pages = 0;
        QObject::connect(f.router.get(), &AppRouter::pageChanged, [&] { ++pages; });

        screen->goBack();
        // The second call comes while the first is still under way and has to do nothing. If it
        // ran too, the window calls would be doubled or the page would change twice.
        screen->goBack();
        // The mini player's last resize waits for the window to settle.
        QVERIFY(FlowFixture::settle([&] {
            // The clock moves on with each poll because the timer is started only after the
            // earlier asynchronous steps are done; a single advance before the wait could come too
            // soon for it.
            f.clock.advance(Millis(32));
            return f.router->path() == QStringLiteral("/");
        }));
        // Leaves time for a second page change to arrive, so that the count of 1 below covers what
        // happens after "/" is reached as well.
        QTest::qWait(30);
        QCOMPARE(f.window.calls, calls);
        QVERIFY(!f.player->state());
        QCOMPARE(pages, 1);
        // When the window refused to leave full screen, the flag is not checked; that row is about
        // the screen leaving regardless.
        if (throwOn.isEmpty())
            QVERIFY(!screen->isFullscreen());
        QVERIFY(!screen->miniPlayerActive());
        QVERIFY(screen->leaving());
    }

    // The controls hide 3 s after the last show or movement, never while a dialog covers the
    // player or while locked.
    void hideTimer_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addRow("moving mouse") << QStringLiteral("move");
        QTest::addRow("covered by a dialog") << QStringLiteral("cover");
        QTest::addRow("locked") << QStringLiteral("lock");
        QTest::addRow("paused") << QStringLiteral("pause");
        QTest::addRow("played to the end") << QStringLiteral("end");
    }
    void hideTimer()
    {
        QFETCH(QString, script);
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        QVERIFY(screen->controlsVisible());
        // Four moves 2000 ms apart make 8000 ms, well past the 3000 ms limit, yet the controls
        // stay because each move starts the count afresh. After the last move they are still there
        // at 2999 ms and gone at exactly 3000 ms.
        if (script == QLatin1String("move")) {
            for (int i = 0; i < 4; ++i) {
                f.clock.advance(Millis(2000));
                screen->onMouseMove(10 + i, 10);
                QVERIFY(screen->controlsVisible());
            }
            f.clock.advance(Millis(2999));
            QVERIFY(screen->controlsVisible());
            f.clock.advance(Millis(1));
            QVERIFY(!screen->controlsVisible());
            return;
        }
        if (script == QLatin1String("pause")) {
            // Paused, the controls stay however long it waits; playing again, they hide 3 s on.
            f.engine()->pause();
            f.clock.advance(Millis(20000));
            QVERIFY(screen->controlsVisible());
            f.engine()->play();
            f.clock.advance(Millis(2999));
            QVERIFY(screen->controlsVisible());
            f.clock.advance(Millis(1));
            QVERIFY(!screen->controlsVisible());
            return;
        }
        if (script == QLatin1String("end")) {
            // The last frame with the controls hidden: the end brings them back, to stay.
            screen->hideControlsNow();
            QVERIFY(!screen->controlsVisible());
            // The position reaches the duration first and the engine stops after it, so the stop
            // is seen at the end of the film. The controls then stay for 20 s, far beyond the
            // usual 3 s.
            f.engine()->reportPosition(f.engine()->duration());
            f.engine()->setPlaying(false);
            QVERIFY(screen->controlsVisible());
            f.clock.advance(Millis(20000));
            QVERIFY(screen->controlsVisible());
            return;
        }
        // Covered for 9000 ms, three times the limit, the controls stay. Time spent covered does
        // not count: after uncovering, the full 3000 ms pass before they hide.
        if (script == QLatin1String("cover")) {
            screen->setCovered(true);
            f.clock.advance(Millis(9000));
            QVERIFY(screen->controlsVisible());
            screen->setCovered(false);
            f.clock.advance(Millis(3000));
            QVERIFY(!screen->controlsVisible());
            return;
        }
        // Hidden first, so that the next check shows the lock itself bringing the controls up.
        // While the lock holds, even an explicit hideControlsNow has no effect.
        screen->hideControlsNow();
        screen->lockControlsAutoHide();
        QVERIFY(screen->controlsVisible());
        screen->hideControlsNow();
        f.clock.advance(Millis(10000));
        QVERIFY(screen->controlsVisible());
        // Unlocking starts a full 3000 ms. The 10000 ms spent locked are not held against it,
        // otherwise the controls would vanish at once.
        screen->unlockControlsAutoHide();
        f.clock.advance(Millis(2999));
        QVERIFY(screen->controlsVisible());
        f.clock.advance(Millis(1));
        QVERIFY(!screen->controlsVisible());
    }

    // A downward notch opens the route's tray, at most once per 400 ms; upward never.
    void wheelOpensTheTray_data()
    {
        // The wait is the time between the first notch, which opens the tray, and the second,
        // whose delta the row gives. The limit is inclusive: a second notch 399 ms later is
        // ignored and one at 400 ms opens the tray again.
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("wait");
        QTest::addColumn<double>("delta");
        QTest::addColumn<bool>("reopens");
        QTest::addRow("live at 399 ms") << kLive << 399 << 120.0 << false;
        QTest::addRow("live at 400 ms") << kLive << 400 << 120.0 << true;
        QTest::addRow("episode at 400 ms") << kEpisode << 400 << 120.0 << true;
        QTest::addRow("upward") << kLive << 1000 << -120.0 << false;
        // Each ordered comparison with a NaN is false, so this row holds only while the handler
        // turns away upward values; a test that lets in just positive ones would refuse it.
        QTest::addRow("not a number counts as down") << kLive << 400 << qQNaN() << true;
    }
    void wheelOpensTheTray()
    {
        QFETCH(QString, location);
        QFETCH(int, wait);
        QFETCH(double, delta);
        QFETCH(bool, reopens);
        FlowFixture f;
        QVERIFY(f.open());
        startLakeQueue(f.scope());
        auto screen = f.screen(location);
        const auto trayOpen = [&] { return screen->channelTrayVisible() || screen->episodeTrayVisible(); };
        // Opens the tray and starts the 400 ms interval. The trays are then closed by hand, which
        // must not reset that interval, or the row at 399 ms would reopen.
        screen->onPlayerWheel(120);
        QVERIFY(trayOpen());
        screen->setChannelTrayVisible(false);
        screen->setEpisodeTrayVisible(false);
        f.clock.advance(Millis(wait));
        screen->onPlayerWheel(delta);
        QCOMPARE(trayOpen(), reopens);
    }

    // The counterpart of Down on a movie in the key table: with neither channels nor episodes
    // behind the route, the downward notch has no tray to show.
    void wheelOnAMovieOpensNothing()
    {
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        screen->onPlayerWheel(120);
        QVERIFY(!screen->channelTrayVisible() && !screen->episodeTrayVisible());
    }

    void channelSwitchReplacesInPlace_data()
    {
        QTest::addColumn<QString>("icon");
        // The space, the question mark, the ampersand and the equals sign all mean something in a
        // URL. Unless the icon is encoded when the route is built, "&y=2" would split off as a
        // parameter of its own and the poster would come back cut short.
        QTest::addRow("with icon") << QStringLiteral("http://img.test/a b.png?x=1&y=2");
        QTest::addRow("empty icon") << QString();
    }
    void channelSwitchReplacesInPlace()
    {
        QFETCH(QString, icon);
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kLive);
        screen->setChannelTrayVisible(true);
        screen->hideControlsNow();
        screen->selectLiveChannel(42, QStringLiteral("Café & News"), icon);
        const RouteLocation location = RouteLocation::parse(f.router->location());
        QCOMPARE(location.path, QStringLiteral("/player/live/42"));
        QCOMPARE(location.query.value(QStringLiteral("title")), QStringLiteral("Café & News"));
        // Presence is checked apart from the value, because a missing parameter also reads back as
        // an empty string. An empty icon must leave the poster out rather than write it with
        // nothing in it.
        QCOMPARE(location.query.contains(QStringLiteral("poster")), !icon.isEmpty());
        QCOMPARE(location.query.value(QStringLiteral("poster")), icon);
        QVERIFY(!location.query.contains(QStringLiteral("ext")));
        // There is still a page below the player to go back to after the switch.
        QVERIFY(f.router->canPop());
        QVERIFY(!screen->channelTrayVisible());
        QVERIFY(screen->controlsVisible());
        // The same screen object now reports channel 42, so it took over the new route instead of
        // being replaced by another screen.
        QCOMPARE(screen->routeArgs().id, QStringLiteral("42"));
    }

    // An episode picked in the tray opens at its remembered position, 0 without one; a
    // foreign or out-of-range pick does nothing.
    void episodeFromTray_data()
    {
        // The history holds a position for episode 1201 only, which is index 1. An empty resume
        // marks a pick that has to be refused, whereas "0" is a real expectation: the route
        // carries the parameter even when there is nothing to resume.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("watchedAs");
        QTest::addColumn<QString>("resume");
        const QString lake = QStringLiteral("La Maison du Lac - Deux");
        QTest::addRow("with history") << 1 << lake << QStringLiteral("125000");
        QTest::addRow("without history") << 0 << lake << QStringLiteral("0");
        // Another playlist's show under the same episode id is not this episode's history.
        QTest::addRow("another show under the same id")
            << 1 << QStringLiteral("Glass Valley - Pilot") << QStringLiteral("0");
        // The queue has two entries, so 2 is the first index past its end.
        QTest::addRow("out of range") << 2 << lake << QString();
        QTest::addRow("negative") << -1 << lake << QString();
    }
    void episodeFromTray()
    {
        QFETCH(int, index);
        QFETCH(QString, watchedAs);
        QFETCH(QString, resume);
        FlowFixture f;
        QVERIFY(f.open());
        WatchHistoryStore history(*f.scoped.local, f.clock);
        QVERIFY(runTask(
            history.addToHistory(QStringLiteral("series"), 1201, watchedAs, std::nullopt, QStringLiteral("mkv"), 301))
                    .ok());
        // Progress and position agree: 125000 of 250000 ms is 0.5. The position is what the route
        // has to carry as resume.
        QVERIFY(runTask(history.updateProgress(QStringLiteral("series"), 1201, 0.5, 125000, 250000)).ok());
        WatchHistoryNotifier *notifier = watchHistoryProvider(f.scope());
        // The history is written before the notifier is asked for and then waited for, so the
        // stored position is loaded by the time the episode is picked.
        QVERIFY(FlowFixture::settle([&] { return notifier->hasValue(); }));
        startLakeQueue(f.scope());
        auto screen = f.screen(kEpisode);
        screen->setEpisodeTrayVisible(true);
        const QString before = f.router->location();

        screen->selectSeriesEpisodeFromTray(index);
        // A refused pick changes nothing: the route stays as it was and the tray remains open for
        // another choice.
        if (resume.isEmpty()) {
            QCOMPARE(f.router->location(), before);
            QVERIFY(screen->episodeTrayVisible());
            return;
        }
        const RouteLocation location = RouteLocation::parse(f.router->location());
        QCOMPARE(location.segments.value(2), index == 1 ? QStringLiteral("1201") : QStringLiteral("1200"));
        QCOMPARE(location.query.value(QStringLiteral("resume")), resume);
        QCOMPARE(location.query.value(QStringLiteral("seriesId")), QStringLiteral("301"));
        QCOMPARE(location.query.value(QStringLiteral("poster")), QStringLiteral("http://img.test/lake.jpg"));
        // The queue moves along with the route. If only the route changed, the queue would still
        // point at the episode that was left.
        QCOMPARE(seriesPlaybackQueueProvider(f.scope())->state()->currentIndex, index);
        QVERIFY(!screen->episodeTrayVisible());
    }

    // A remembered position that no whole number holds opens the episode from its start.
    void episodeFromTrayStoredPosition_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<qint64>("resume");
        // The cases are shared and pair a double with the whole number it stands for, if there is
        // one. For those without, value_or(0) gives the expected start of the episode.
        for (const WholeNumberCase &c : wholeNumberCases())
            QTest::addRow("%s", c.name) << c.number << c.whole.value_or(0);
    }
    void episodeFromTrayStoredPosition()
    {
        QFETCH(double, position);
        QFETCH(qint64, resume);
        FlowFixture f;
        QVERIFY(f.open());
        WatchHistoryStore history(*f.scoped.local, f.clock);
        // Named as the player names an episode: an entry counts for the show it names.
        QVERIFY(runTask(history.addToHistory(QStringLiteral("series"), 1201, QStringLiteral("La Maison du Lac - Deux"),
                            std::nullopt, QStringLiteral("mkv"), 301))
                    .ok());
        // The position is written straight into the storage box, past the store's own methods, so
        // that the double under test is what the player later reads.
        Box *box = testing::CatalogFixtureFiles::box(*f.scoped.local, box_names::watchHistory);
        QVERIFY(box);
        // The key has to be the one addToHistory wrote under, prefix included. The check for an
        // empty entry below catches a mismatch, which would otherwise leave the test working on a
        // record of its own.
        const QString key = QStringLiteral("p1|") + WatchHistoryStore::entryKey(QStringLiteral("series"), 1201);
        QVariantMap entry = box->get(key).value_or(QVariant()).toMap();
        QVERIFY(!entry.isEmpty());
        // Only the position is swapped. The rest of the entry stays as the store wrote it, so it
        // still counts as history of this episode.
        entry.insert(QStringLiteral("lastPositionMs"), position);
        QVERIFY(runTask(box->put(key, entry)).ok());
        WatchHistoryNotifier *notifier = watchHistoryProvider(f.scope());
        QVERIFY(FlowFixture::settle([&] { return notifier->hasValue(); }));
        startLakeQueue(f.scope());
        auto screen = f.screen(kEpisode);

        screen->selectSeriesEpisodeFromTray(1);
        const RouteLocation location = RouteLocation::parse(f.router->location());
        QCOMPARE(location.segments.value(2), QStringLiteral("1201"));
        // Compared as text, so the route has to carry plain decimal digits; an exponent or a
        // fraction would fail here even if its value were equal.
        QCOMPARE(location.query.value(QStringLiteral("resume")), QString::number(resume));
    }

    // The next-up countdown runs only while its card is seen: under an open tray or in the mini
    // player it waits (the episode plays on, the tray stays), and the card that comes back
    // goes on from where it stopped. A picture-in-picture mode change takes the card away.
    void nextUpWaitsWhileCovered_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addRow("episode tray") << QStringLiteral("tray");
        QTest::addRow("mini player") << QStringLiteral("mini");
        QTest::addRow("picture-in-picture mode") << QStringLiteral("pip");
    }
    void nextUpWaitsWhileCovered()
    {
        QFETCH(QString, cover);
        FlowFixture f;
        QVERIFY(f.open());
        startLakeQueue(f.scope());
        auto screen = f.screen(kEpisode);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        NextUpMonitor *nextUp = screen->nextUp();
        // At 580 of 600 s the end is near enough for the card. With 20 s left after 10 s on the
        // clock, the count started at 30.
        f.engine()->setDuration(std::chrono::seconds(600));
        f.engine()->reportPosition(std::chrono::seconds(580));
        QVERIFY(nextUp->cardVisible());
        f.clock.advance(Millis(10000));
        QCOMPARE(nextUp->secondsLeft(), 20);
        const QString episode = f.router->location();

        // In this mode the card is not merely out of sight but withdrawn, so shown() turns false
        // as well. The 40 s that follow are twice what was left, and the episode still does not
        // change.
        if (cover == QLatin1String("pip")) {
            screen->handlePipChannelCall(QStringLiteral("pipModeChanged"), true);
            QVERIFY(!nextUp->shown());
            f.clock.advance(Millis(40000));
            QCOMPARE(f.router->location(), episode);
            return;
        }
        if (cover == QLatin1String("tray")) {
            screen->setEpisodeTrayVisible(true);
        } else {
            screen->togglePictureInPicture();
            QVERIFY(FlowFixture::settle([&] { return screen->miniPlayerActive(); }));
            f.frames.frame();
            QTest::qWait(10);
        }
        // Twice the 20 s that were left: a count that kept running under the cover would have
        // switched to episode 1201 by now.
        f.clock.advance(Millis(40000));
        QCOMPARE(f.router->location(), episode);
        QVERIFY(screen->episodeTrayVisible() || cover != QLatin1String("tray"));
        // The two answers differ on purpose here: shown() says the card is still due,
        // cardVisible() whether it can be seen. The countdown follows the second.
        QVERIFY(nextUp->shown());
        QVERIFY(!nextUp->cardVisible());

        if (cover == QLatin1String("tray")) {
            screen->setEpisodeTrayVisible(false);
        } else {
            screen->togglePictureInPicture();
            QVERIFY(FlowFixture::settle([&] { return !screen->miniPlayerActive(); }));
            // Restoring the window ends with a step that waits for the settle time on the fake
            // clock. The 20 checked below shows that this wait takes nothing off the count either.
            f.clock.advance(PlayerScreenModel::kWindowSettle);
        }
        QVERIFY(FlowFixture::settle([&] { return nextUp->cardVisible(); }));
        QCOMPARE(nextUp->secondsLeft(), 20);
        // 19 s of the remaining 20 leave the route alone and the last one moves it to episode
        // 1201, so the count resumed at exactly 20 and did not begin again.
        f.clock.advance(Millis(19000));
        QCOMPARE(f.router->location(), episode);
        f.clock.advance(Millis(1000));
        QCOMPARE(RouteLocation::parse(f.router->location()).segments.value(2), QStringLiteral("1201"));
    }

    // A route whose episode is not in the queue drops it and builds it again from the series'
    // details, positioned on that episode.
    void queueFollowsTheRoute()
    {
        FlowFixture f;
        QVERIFY(f.open(true));
        SeriesPlaybackQueueNotifier *queue = seriesPlaybackQueueProvider(f.scope());
        // The old queue carries the same series id, 301, but not the episode of the route. A
        // matching series alone is therefore not enough to keep it.
        queue->startQueue(
            {entry(QStringLiteral("9000"), QStringLiteral("Other"))}, std::nullopt, 301, QStringLiteral("Old"), 0);
        auto screen = f.screen(QStringLiteral("/player/series/3011?ext=mkv&seriesId=301&title=Lake"));
        // The check of the queue against the route runs from a frame callback, so a frame has to
        // be delivered before the rebuilt queue can appear.
        f.frames.frame();
        QVERIFY(FlowFixture::settle([&] { return queue->state() && queue->state()->entries.size() == 4; }));
        // A copy, so these checks look at one consistent state even though the notifier's own
        // state changes later in the test.
        const SeriesPlaybackQueueState state = *queue->state();
        QCOMPARE(state.seriesId, 301);
        QCOMPARE(state.entries.at(state.currentIndex).episodeId, QStringLiteral("3011"));
        QVERIFY(screen->_seriesEpisodeQueueActive());

        // Another episode of the same queue only moves the index.
        f.router->replace(QStringLiteral("/player/series/1200?ext=mkv&seriesId=301&title=Lake"));
        f.frames.frame();
        QVERIFY(FlowFixture::settle([&] {
            return queue->state()->entries.at(queue->state()->currentIndex).episodeId == QStringLiteral("1200");
        }));
        // Still the four entries built above; only the current index has moved.
        QCOMPARE(queue->state()->entries.size(), 4);
    }

    // The listener pauses the local engine while a receiver plays, says so once, resumes only
    // when asked, and tells each new failure once (with Details when there are diagnostics).
    void castListener()
    {
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        // The snack host is shared by all tests, but the spy counts only from here on. Its
        // arguments are read below as the text at 0, the action label at 1 and the duration in
        // milliseconds at 2.
        QSignalSpy snacks(&AppSnackHost::instance(), &AppSnackHost::actionSnackRequested);
        QVERIFY(f.engine()->playing());

        // Start: paused, announced for 2 s.
        f.cast.set(castingTo(QStringLiteral("Salon"), true));
        QVERIFY(!f.engine()->playing());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("Casting to Salon"));
        QCOMPARE(snacks.at(0).at(2).toInt(), 2000);

        // A repeated state while casting pauses again, without a new message.
        f.engine()->play();
        // The receiver is paused but still casting, and that is enough to pause the local engine
        // again. The message depends on the cast starting, not on each state that arrives.
        f.cast.set(castingTo(QStringLiteral("Salon"), false));
        QVERIFY(!f.engine()->playing());
        QCOMPARE(snacks.size(), 1);

        // A disconnect without resume leaves the engine paused.
        f.cast.set(PlayerCastState {});
        QVERIFY(!f.engine()->playing());

        // A device without a name reads "TV"; stopping with resume plays again.
        f.cast.set(castingTo(QStringLiteral("  "), true));
        QCOMPARE(snacks.last().at(0).toString(), QStringLiteral("Casting to TV"));
        // Resuming takes both parts: casting has ended and the state asks for local playback. The
        // disconnect before this one lacked the request and left the engine paused.
        PlayerCastState stopped = castingTo(QStringLiteral("Salon"), false);
        stopped.casting = false;
        stopped.resumeLocalPlayback = true;
        f.cast.set(stopped);
        QVERIFY(f.engine()->playing());

        // The same error twice: one message; no diagnostics: no Details, 6 s.
        const int before = int(snacks.size());
        PlayerCastState failed;
        // An error of nothing but blanks still counts as a failure; it gets the general wording,
        // since there is no text worth showing.
        failed.error = QStringLiteral("  ");
        f.cast.set(failed);
        f.cast.set(failed);
        QCOMPARE(snacks.size(), before + 1);
        QCOMPARE(snacks.last().at(0).toString(), QStringLiteral("Cast playback failed. Open details for diagnostics."));
        QCOMPARE(snacks.last().at(1).toString(), QString());
        QCOMPARE(snacks.last().at(2).toInt(), 6000);

        // A new error with diagnostics: Details opens the scrubbed lines.
        QSignalSpy details(screen.get(), &PlayerScreenModel::castDiagnosticsRequested);
        // The changed text is what makes this a new failure, even though it arrives in the same
        // state object as before.
        failed.error = QStringLiteral("Receiver refused the stream");
        failed.diagnostics
            = {QStringLiteral("load http://panel.test/movie/viewer/s3cret/10.mp4"), QStringLiteral("status 403")};
        f.cast.set(failed);
        QCOMPARE(snacks.size(), before + 2);
        QCOMPARE(snacks.last().at(0).toString(), QStringLiteral("Receiver refused the stream"));
        QCOMPARE(snacks.last().at(1).toString(), QStringLiteral("Details"));
        QVERIFY(snacks.last().at(2).toInt() > 6000);
        // Stands in for a press on Details, which makes the screen hand out the diagnostics as one
        // text, one line each, with the marked part of the address removed.
        AppSnackHost::instance().runAction();
        QCOMPARE(details.size(), 1);
        const QString text = details.at(0).at(0).toString();
        QVERIFY(text.contains(QStringLiteral("status 403")));
        QVERIFY(text.contains(QLatin1Char('\n')));
        QVERIFY(!text.contains(QStringLiteral("s3cret")));
    }

    void castAnnouncementLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addRow("fr") << QStringLiteral("fr") << QStringLiteral("Diffusion sur Salon");
        QTest::addRow("es") << QStringLiteral("es") << QStringLiteral("Emitiendo en Salon");
    }
    void castAnnouncementLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        // Installed before the screen is made, so the announcement is worded in this language from
        // the start. cleanup() puts English back.
        AppTranslations::instance().install(AppLocale(language));
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        f.cast.set(castingTo(QStringLiteral("Salon"), true));
        QCOMPARE(AppSnackHost::instance().lastText(), text);
    }

    // Three quick skips read 10, 20 and 30 seconds; a backward one starts again; live shows
    // nothing.
    void seekBadge_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QList<int>>("keys");
        // One label per key press, read right after it; an empty string means that no badge is up.
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("forward");
        QTest::addRow("three forward") << kMovie << QList<int> {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}
                                       << QStringList {QStringLiteral("10 seconds"), QStringLiteral("20 seconds"),
                                              QStringLiteral("30 seconds")}
                                       << true;
        QTest::addRow("backward restarts")
            << kMovie << QList<int> {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}
            << QStringList {QStringLiteral("10 seconds"), QStringLiteral("20 seconds"), QStringLiteral("10 seconds")}
            << false;
        QTest::addRow("live") << kLive << QList<int> {Qt::Key_Right} << QStringList {QString()} << true;
    }
    void seekBadge()
    {
        QFETCH(QString, location);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, labels);
        QFETCH(bool, forward);
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(location);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        SeekFeedbackNotifier *feedback = screen->seekFeedback();
        QVERIFY(feedback);
        for (int i = 0; i < keys.size(); ++i) {
            screen->onPlayerRootKey(keys.at(i), false);
            QCOMPARE(feedback->visible() ? screen->seekFeedbackLabel(feedback->seconds()) : QString(), labels.at(i));
            // The count goes up with every skip, also when the direction turns. In the backward
            // row the seconds restart at 10 on the third key while the count reads 3.
            QCOMPARE(feedback->count(), feedback->visible() ? i + 1 : 0);
            // The badge outlives these 800 ms, so the next press adds to it. Three presses span
            // 1600 ms, which works only because each press gives the badge its time anew.
            f.clock.advance(Millis(800));
        }
        if (!feedback->visible())
            return;
        QCOMPARE(feedback->forward(), forward);
        // With the 800 ms from the loop this makes 900 ms since the last press, and by then the
        // badge has to be gone.
        f.clock.advance(Millis(100));
        QVERIFY(!feedback->visible());
    }

    void seekLabelLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("thirty");
        QTest::addRow("en") << QStringLiteral("en") << QStringLiteral("1 second") << QStringLiteral("30 seconds");
        QTest::addRow("fr") << QStringLiteral("fr") << QStringLiteral("1 seconde") << QStringLiteral("30 secondes");
        QTest::addRow("es") << QStringLiteral("es") << QStringLiteral("1 segundo") << QStringLiteral("30 segundos");
    }
    // The wording comes from a static function, so no fixture or screen is needed. One and thirty
    // cover the singular and the plural of each language.
    void seekLabelLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QString, one);
        QFETCH(QString, thirty);
        AppTranslations::instance().install(AppLocale(language));
        QCOMPARE(PlayerScreenModel::seekFeedbackText(1), one);
        QCOMPARE(PlayerScreenModel::seekFeedbackText(30), thirty);
    }
};

// Provides main() with a Qt application object, whose event loop the settle and qWait calls depend
// on. Because the Q_OBJECT class is defined in this source file, the moc output has to be included
// after it, or its meta-object code would be missing.
QTEST_MAIN(PlayerFlowTest)
#include "tst_player_flow.moc"
