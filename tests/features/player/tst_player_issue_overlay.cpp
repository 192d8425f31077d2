// What covers an on-demand picture while playback waits, on the fake clock: the black cover
// until the first picture (at most 12 s), the dimmed spinner after 160 ms of buffering and
// during an interruption, and the "Connection lost" card 30 s into an interruption.

#include "player_flow_fixture.h"

#include "features/player/state/vod_interruption.h"
#include "features/player/widgets/vod_buffering_state.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

const QString kMovie = QStringLiteral("/player/movie/10?ext=mp4&title=Harbour");

} // namespace

class PlayerIssueOverlayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        vodInterruptionProvider(f.scope(), f.clock);
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        VodBufferingState cover;
        cover.setModel(screen.get());
        QVERIFY(cover.shown());
        QVERIFY(cover.opaque());

        if (script == QLatin1String("picture")) {
            f.clock.advance(Millis(3000));
            QVERIFY(cover.opaque());
            f.engine()->setVideo(1280, 720);
            QVERIFY(!cover.shown());
            return;
        }
        if (script == QLatin1String("audio")) {
            f.clock.advance(Millis(11999));
            QVERIFY(cover.opaque());
            f.clock.advance(Millis(1));
            QVERIFY(!cover.shown());
            return;
        }
        f.engine()->setVideo(1280, 720);
        QVERIFY(!cover.shown());
        f.engine()->setBuffering(true);
        if (script == QLatin1String("blip")) {
            f.clock.advance(Millis(100));
            f.engine()->setBuffering(false);
            f.clock.advance(Millis(500));
            QVERIFY(!cover.shown());
            return;
        }
        f.clock.advance(Millis(159));
        QVERIFY(!cover.shown());
        f.clock.advance(Millis(1));
        QVERIFY(cover.shown());
        QVERIFY(!cover.opaque());
        f.clock.advance(Millis(1840));
        f.engine()->setBuffering(false);
        QVERIFY(!cover.shown());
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
        f.clock.advance(Millis(10000));
        late.setModel(screen.get());
        QVERIFY(late.noticeShown());
    }
};

QTEST_MAIN(PlayerIssueOverlayTest)
#include "tst_player_issue_overlay.moc"
