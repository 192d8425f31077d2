// The player's window modes on a recording window: the mini player's size, the order of the
// window operations when entering and leaving it (also from full screen), quick toggles that
// take turns, a screen closed while the mini player is on, and the picture-in-picture calls.

#include "player_flow_fixture.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

const QString kMovie = QStringLiteral("/player/movie/10?ext=mp4&title=Harbour");

// Runs the window work: frames end, settles of 32 ms pass, until `done` or a second passes.
bool drive(FlowFixture &f, const std::function<bool()> &done)
{
    return FlowFixture::settle([&] {
        f.frames.frame();
        f.clock.advance(Millis(32));
        return done();
    });
}

const QStringList kEnterSteps {QStringLiteral("minimum 900x520"), QStringLiteral("background transparent"),
    QStringLiteral("corners 10"), QStringLiteral("shadow 1"), QStringLiteral("onTop 1"),
    QStringLiteral("titleBar hidden"), QStringLiteral("aspect 0"), QStringLiteral("size 1120x758"),
    QStringLiteral("position 400,161"), QStringLiteral("aspect 0"), QStringLiteral("size 1120x758"),
    QStringLiteral("position 400,161")};

} // namespace

class PlayerWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void miniPlayerSize_data()
    {
        QTest::addColumn<PlaybackVideoParams>("params");
        QTest::addColumn<QSize>("size");
        QTest::addRow("nothing known") << PlaybackVideoParams {} << QSize(1120, 758);
        QTest::addRow("16:9 by size") << PlaybackVideoParams {1920, 1080, std::nullopt} << QSize(1120, 758);
        QTest::addRow("4:3 hits the top") << PlaybackVideoParams {640, 480, std::nullopt} << QSize(1120, 760);
        QTest::addRow("2.39 by aspect") << PlaybackVideoParams {1920, 1080, 2.39} << QSize(1120, 597);
        QTest::addRow("zero aspect falls to the size") << PlaybackVideoParams {1440, 1080, 0.0} << QSize(1120, 760);
        QTest::addRow("very wide is held at 520") << PlaybackVideoParams {4000, 1000, std::nullopt} << QSize(1120, 520);
    }
    void miniPlayerSize()
    {
        QFETCH(PlaybackVideoParams, params);
        QFETCH(QSize, size);
        QCOMPARE(PlayerScreenModel::_pipInitialWindowSize(PlayerScreenModel::_pipDisplayAspectRatio(params)), size);
    }

    void aNonPositiveRatioCountsAsWide()
    {
        QCOMPARE(PlayerScreenModel::_pipInitialWindowSize(0), QSize(1120, 758));
        QCOMPARE(PlayerScreenModel::_pipInitialWindowSize(-1), QSize(1120, 758));
        QCOMPARE(PlayerScreenModel::_pipInitialWindowSize(qQNaN()), QSize(1120, 758));
    }

    // From full screen: full screen is left first, the size saved after it, and leaving the
    // mini player gives that size back with the normal title bar.
    void enterFromFullScreenThenLeave()
    {
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        screen->toggleFullscreen();
        QVERIFY(FlowFixture::settle([&] { return screen->isFullscreen(); }));
        QCOMPARE(f.window.calls, (QStringList {QStringLiteral("titleBar hidden"), QStringLiteral("enterFullScreen")}));
        f.window.windowSize = QSize(1920, 1080);
        f.window.calls.clear();

        screen->togglePictureInPicture();
        QVERIFY(!f.window.fullScreen);
        // The full-screen size is what the window had before; leaving full screen gives 1600.
        f.window.windowSize = QSize(1600, 900);
        QVERIFY(drive(f, [&] { return f.window.calls.size() >= 13; }));
        QCOMPARE(f.window.calls, QStringList {QStringLiteral("leaveFullScreen")} + kEnterSteps);
        QVERIFY(screen->miniPlayerActive());
        QVERIFY(!screen->isFullscreen());
        QVERIFY(f.window.onTop);
        QCOMPARE(screen->windowSizeBeforeMiniPlayer(), std::optional<QSize>(QSize(1600, 900)));
        QCOMPARE(screen->pipAspectRatio(), 16.0 / 9.0);

        // The video's aspect is followed, but only changes of 0.015 or more are recorded.
        f.engine()->setVideo(1920, 1088);
        QCOMPARE(screen->pipAspectRatio(), 16.0 / 9.0);
        f.engine()->setVideo(1440, 1080);
        QCOMPARE(screen->pipAspectRatio(), 4.0 / 3.0);

        f.window.calls.clear();
        screen->togglePictureInPicture();
        QVERIFY(drive(f, [&] { return f.window.calls.size() >= 9; }));
        QCOMPARE(f.window.calls,
            (QStringList {QStringLiteral("aspect 0"), QStringLiteral("onTop 0"), QStringLiteral("minimum 900x520"),
                QStringLiteral("background #000000"), QStringLiteral("corners 0"), QStringLiteral("size 1600x900"),
                QStringLiteral("position 40,30"), QStringLiteral("titleBar normal"), QStringLiteral("size 1600x900")}));
        QVERIFY(!screen->miniPlayerActive());
        QVERIFY(!f.window.frameless);
        QCOMPARE(screen->pipAspectRatio(), 0.0);
    }

    // A maximised window leaves its maximised state for the mini player (or the mini player's
    // size would not take) and gets it back on the way out, by the restore button, Escape (which
    // leaves the player) or the screen closing; a window that was not maximised gets its size
    // and position back.
    void leavingGivesTheWindowItsStateBack_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QString>("leave");
        for (const bool maximized : {true, false}) {
            for (const char *leave : {"restore button", "escape", "screen closes"})
                QTest::addRow("%s, %s", maximized ? "maximised" : "normal", leave)
                    << maximized << QString::fromLatin1(leave);
        }
    }
    void leavingGivesTheWindowItsStateBack()
    {
        QFETCH(bool, maximized);
        QFETCH(QString, leave);
        FlowFixture f;
        QVERIFY(f.open());
        f.window.maximized = maximized;
        const QSize before = maximized ? QSize(1920, 1043) : QSize(1600, 900);
        const QPoint at = maximized ? QPoint(0, 37) : QPoint(40, 30);
        f.window.windowSize = before;
        f.window.windowPosition = at;
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        screen->togglePictureInPicture();
        QVERIFY(drive(f, [&] { return f.window.calls.count(QStringLiteral("size 1120x758")) == 2; }));
        QVERIFY(screen->miniPlayerActive());
        // The mini player's size is asked of a window that is no longer maximised.
        const qsizetype sized = f.window.calls.indexOf(QStringLiteral("size 1120x758"));
        QVERIFY(sized > 0);
        QCOMPARE(f.window.calls.mid(0, sized).contains(QStringLiteral("unmaximize")), maximized);
        QCOMPARE(f.window.windowSize, QSize(1120, 758));

        f.window.calls.clear();
        if (leave == QLatin1String("restore button")) {
            screen->togglePictureInPicture();
            QVERIFY(drive(f, [&] { return !screen->miniPlayerActive() && !f.window.frameless; }));
            drive(f, [] { return false; });
        } else if (leave == QLatin1String("escape")) {
            QVERIFY(screen->onPlayerRootKey(Qt::Key_Escape, false));
            QVERIFY(drive(f, [&] { return f.router->location() == QStringLiteral("/"); }));
        } else {
            screen.reset();
        }
        QVERIFY2(f.window.maximized == maximized, qPrintable(f.window.calls.join(QStringLiteral(", "))));
        QVERIFY(!f.window.onTop);
        QVERIFY(!f.window.frameless);
        QCOMPARE(f.window.cornerRadius, 0);
        if (!maximized) {
            QCOMPARE(f.window.windowSize, before);
            QCOMPARE(f.window.windowPosition, at);
        } else {
            // Maximising comes last: no size or position is asked of the window after it.
            QCOMPARE(f.window.calls.last(), QStringLiteral("maximize"));
        }
    }

    // Quick toggles take turns: nothing interleaves and the window ends as the last toggle
    // left it.
    void quickTogglesTakeTurns()
    {
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        screen->togglePictureInPicture();
        screen->toggleFullscreen();
        screen->toggleFullscreen();
        QVERIFY(drive(f, [&] { return f.window.calls.size() >= 12 + 4; }));
        QCOMPARE(f.window.calls.mid(0, 12), kEnterSteps);
        // In the mini player, leaving full screen keeps the title bar hidden.
        QCOMPARE(f.window.calls.mid(12),
            (QStringList {QStringLiteral("titleBar hidden"), QStringLiteral("enterFullScreen"),
                QStringLiteral("leaveFullScreen"), QStringLiteral("titleBar hidden")}));
        QVERIFY(screen->miniPlayerActive());
        QVERIFY(!screen->isFullscreen());
        QVERIFY(f.window.frameless);
    }

    // A screen closed by a route change while the mini player is on, or while entering it,
    // gives the normal window back, and the entry stops.
    void closingRestoresTheWindow_data()
    {
        QTest::addColumn<bool>("whileEntering");
        QTest::addRow("mini player on") << false;
        QTest::addRow("while entering") << true;
    }
    void closingRestoresTheWindow()
    {
        QFETCH(bool, whileEntering);
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        screen->togglePictureInPicture();
        if (!whileEntering)
            QVERIFY(drive(f, [&] { return f.window.calls.size() >= 12; }));
        QVERIFY(screen->miniPlayerActive());
        screen.reset();
        QVERIFY(!f.window.onTop);
        QCOMPARE(f.window.cornerRadius, 0);
        QVERIFY(!f.window.frameless);
        QCOMPARE(f.window.windowSize, QSize(1600, 900));
        f.window.calls.clear();
        // The entry that was waiting for its frame does nothing more.
        f.frames.frame();
        f.clock.advance(Millis(100));
        QTest::qWait(20);
        QCOMPARE(f.window.calls, QStringList());
    }

    void pictureInPictureCalls()
    {
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(QStringLiteral("/player/live/7?title=News"));
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        screen->setChannelTrayVisible(true);
        screen->handlePipChannelCall(QStringLiteral("pipAction"), QStringLiteral("play"));
        QVERIFY(screen->controlsVisible());
        screen->handlePipChannelCall(QStringLiteral("pipModeChanged"), true);
        QVERIFY(!screen->controlsVisible());
        QVERIFY(!screen->channelTrayVisible());
        // No hide timer is left running to fight the mode.
        f.clock.advance(Millis(5000));
        screen->handlePipChannelCall(QStringLiteral("somethingElse"), false);
        QVERIFY(!screen->controlsVisible());
        screen->handlePipChannelCall(QStringLiteral("pipModeChanged"), false);
        QVERIFY(screen->controlsVisible());
        f.clock.advance(Millis(3000));
        QVERIFY(!screen->controlsVisible());
    }

    void withoutEngineNothingHappens()
    {
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        screen->togglePictureInPicture();
        QTest::qWait(20);
        QVERIFY(!screen->miniPlayerActive());
        QCOMPARE(f.window.calls, QStringList());
    }
};

QTEST_MAIN(PlayerWindowTest)
#include "tst_player_window.moc"
