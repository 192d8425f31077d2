// The next-up prompt on the fake clock: which card an episode gets from the queue, the 30 s
// countdown that plays the next episode, dismissal, withdrawal by a seek back, the jump
// guard, casting, a card a tray held back, and an engine that a reopen replaces mid-episode.

#include "player_test_fixture.h"

#include "features/player/next_up/next_up_monitor.h"
#include "shared/player/series_playback_queue.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kSeries = 7;

SeriesEpisodeQueueEntry entry(const QString &id, int season, int episode)
{
    SeriesEpisodeQueueEntry e;
    e.episodeId = id;
    e.containerExtension = QStringLiteral("mp4");
    e.title = QStringLiteral("Episode ") + id;
    e.seasonNumber = season;
    e.displaySeason = season;
    e.displayEpisode = episode;
    e.stillUrl = QStringLiteral("https://img.test/") + id + QStringLiteral(".jpg");
    return e;
}

QList<SeriesEpisodeQueueEntry> twoSeasons()
{
    return {entry(QStringLiteral("101"), 1, 1), entry(QStringLiteral("102"), 1, 2), entry(QStringLiteral("201"), 2, 1)};
}

PlayerState episodeState(qint64 episodeId, std::optional<qint64> seriesId = kSeries)
{
    return PlayerState(nullptr, QStringLiteral("series"), episodeId, QStringLiteral("mp4"), QString(), std::nullopt,
        QString(), seriesId, {}, 0);
}

struct NextUpFixture {
    PlayerFixture f;
    NextUpMonitor monitor;
    bool casting = false;
    bool trayShown = false;
    int hides = 0;
    QList<int> played;

    bool open(qint64 episodeId, const QList<SeriesEpisodeQueueEntry> &entries = twoSeasons())
    {
        if (!f.open())
            return false;
        seriesPlaybackQueueProvider(f.scope())->startQueue(entries, std::nullopt, kSeries, QStringLiteral("Coast"), 0);
        if (!openEpisode(episodeId))
            return false;
        monitor.setPlayer(f.player);
        monitor.setHost(NextUpHost {[this] { return trayShown; }, [this] { return casting; }, [this] { ++hides; },
            [this](int index) { played.append(index); }});
        monitor._attachNextUpMonitor(f.engine(), QStringLiteral("series"), kSeries);
        f.engine()->setDuration(600s);
        return true;
    }
    bool openEpisode(qint64 episodeId)
    {
        PlayerOpenOptions options;
        options.seriesId = kSeries;
        return runTask(f.player->openStream(QStringLiteral("series"), QString::number(episodeId), QStringLiteral("mp4"),
                           QStringLiteral("Coast"), std::nullopt, 0, options))
            .ok();
    }
    // A position event `remaining` before the end, `after` later on the clock.
    void at(std::chrono::milliseconds remaining, std::chrono::milliseconds after = 1s)
    {
        f.clock.advance(after);
        f.engine()->reportPosition(600s - remaining);
    }
};

} // namespace

class NextUpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prompts_data()
    {
        QTest::addColumn<QList<int>>("seasons");
        QTest::addColumn<qint64>("playing");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("nextIndex");
        QTest::addColumn<int>("currentSeason");
        QTest::addColumn<int>("nextSeason");

        const int autoNext = int(NextUpKind::autoNext);
        const int next = int(NextUpKind::seasonEndNext);
        const int final = int(NextUpKind::seasonEndFinal);
        QTest::newRow("same season") << QList<int> {1, 1, 2} << qint64(100) << true << autoNext << 1 << 0 << 0;
        QTest::newRow("season ends, another follows")
            << QList<int> {1, 1, 2} << qint64(101) << true << next << 2 << 1 << 2;
        QTest::newRow("last of the series") << QList<int> {1, 1, 2} << qint64(102) << true << final << -1 << 2 << 0;
        QTest::newRow("one episode") << QList<int> {3} << qint64(100) << true << final << -1 << 3 << 0;
        QTest::newRow("episode not queued") << QList<int> {1, 1} << qint64(555) << false << 0 << 0 << 0 << 0;
    }
    void prompts()
    {
        QFETCH(QList<int>, seasons);
        QFETCH(qint64, playing);
        QFETCH(bool, shown);
        SeriesPlaybackQueueState queue;
        queue.seriesId = kSeries;
        for (int i = 0; i < seasons.size(); ++i)
            queue.entries.append(entry(QString::number(100 + i), seasons.at(i), i + 1));
        const std::optional<NextUpPrompt> prompt = _buildNextUpPrompt(queue, episodeState(playing));
        QCOMPARE(prompt.has_value(), shown);
        if (!shown)
            return;
        QTEST(int(prompt->kind), "kind");
        QTEST(prompt->nextIndex, "nextIndex");
        QTEST(prompt->currentSeason, "currentSeason");
        QTEST(prompt->nextSeason, "nextSeason");
        if (prompt->kind == NextUpKind::autoNext) {
            QCOMPARE(prompt->title, QStringLiteral("Episode 101"));
            QCOMPARE(prompt->episodeNumber, 2);
            QCOMPARE(prompt->stillUrl, QStringLiteral("https://img.test/101.jpg"));
        } else {
            QVERIFY(prompt->title.isEmpty());
        }
        // A queue of another series, or an empty one, has nothing to offer.
        queue.seriesId = kSeries + 1;
        QVERIFY(!_buildNextUpPrompt(queue, episodeState(playing)));
        QVERIFY(!_buildNextUpPrompt(std::nullopt, episodeState(playing)));
    }

    void webStills_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::newRow("https in capitals") << QStringLiteral("  HTTPS://img.test/a.jpg") << true;
        QTest::newRow("http") << QStringLiteral("http://img.test/a.jpg") << true;
        QTest::newRow("local path") << QStringLiteral("/home/viewer/still.jpg") << false;
        QTest::newRow("file url") << QStringLiteral("file:///tmp/still.jpg") << false;
    }
    void webStills()
    {
        QFETCH(QString, url);
        QTEST(_looksLikeHttp(url), "web");
    }

    // The card comes 30 s before the end with the controls hidden; the countdown reads 1 last
    // and plays the next episode at the following tick, 30 s after it showed.
    void countdownPlaysTheNextEpisode()
    {
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.at(31s);
        QVERIFY(!n.monitor.shown());
        n.at(30s);
        QVERIFY(n.monitor.shown());
        QCOMPARE(n.monitor.kindName(), QStringLiteral("autoNext"));
        QCOMPARE(n.monitor.nextIndex(), 1);
        QCOMPARE(n.monitor.episodeCode(), QStringLiteral("S1 · E2"));
        QCOMPARE(n.hides, 1);
        QCOMPARE(n.monitor.secondsLeft(), 30);
        n.f.clock.advance(29s);
        QCOMPARE(n.monitor.secondsLeft(), 1);
        QVERIFY(n.played.isEmpty());
        n.f.clock.advance(1s);
        QCOMPARE(n.played, QList<int> {1});
        QVERIFY(!n.monitor.shown());
    }

    // A season's end waits for the viewer: no countdown.
    void seasonEndHasNoCountdown()
    {
        NextUpFixture n;
        QVERIFY(n.open(102));
        n.at(20s);
        QCOMPARE(n.monitor.kindName(), QStringLiteral("seasonEndNext"));
        QCOMPARE(n.monitor.nextSeason(), 2);
        n.f.clock.advance(60s);
        QVERIFY(n.played.isEmpty());
        QCOMPARE(n.monitor.secondsLeft(), 30);
        n.monitor._playNextUpEpisode(n.monitor.nextIndex());
        QCOMPARE(n.played, QList<int> {2});
    }

    void dismissedStaysAwayAfterSeekingBack()
    {
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.at(25s);
        QVERIFY(n.monitor.shown());
        n.monitor._dismissNextUp();
        QVERIFY(!n.monitor.shown());
        n.f.player->seekTo(600s - 145s);
        n.at(145s);
        n.at(25s, 120s);
        n.at(10s, 15s);
        QVERIFY(!n.monitor.shown());
        n.f.clock.advance(40s);
        QVERIFY(n.played.isEmpty());
    }

    void seekingBackWithdrawsThenShowsAgain()
    {
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.at(25s);
        QVERIFY(n.monitor.shown());
        n.f.clock.advance(10s);
        QCOMPARE(n.monitor.secondsLeft(), 20);
        n.f.player->seekTo(600s - 90s);
        n.at(90s);
        QVERIFY(!n.monitor.shown());
        // Back into the window with a seek: a fresh card and countdown.
        n.f.player->seekTo(600s - 20s);
        n.at(20s);
        QVERIFY(n.monitor.shown());
        QCOMPARE(n.monitor.secondsLeft(), 30);
    }

    // A jump of more than 10 s with no seek holds the card back for one event.
    void jumpWithoutSeekDelaysOneEvent()
    {
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.at(45s);
        n.at(28s);
        QVERIFY(!n.monitor.shown());
        n.at(27s);
        QVERIFY(n.monitor.shown());
    }

    void castingShowsNothingAndRemovesTheCard()
    {
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.casting = true;
        n.at(25s);
        QVERIFY(!n.monitor.shown());
        n.casting = false;
        n.at(24s);
        QVERIFY(n.monitor.shown());
        n.casting = true;
        n.at(23s);
        QVERIFY(!n.monitor.shown());
    }

    void trayStopsEvaluation()
    {
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.trayShown = true;
        n.at(25s);
        QVERIFY(!n.monitor.shown());
        n.trayShown = false;
        n.at(24s);
        QVERIFY(n.monitor.shown());
    }

    // A card hidden under a tray holds its count, and comes back with no more than the episode
    // has left: the episode plays on meanwhile, and may end there.
    void coveredCardComesBackWithinTheEpisode_data()
    {
        QTest::addColumn<int>("remainingAtReturnS");
        QTest::addColumn<int>("secondsLeft");
        QTest::addRow("paused under the tray") << 25 << 25;
        QTest::addRow("played on under the tray") << 10 << 10;
        QTest::addRow("ended under the tray") << 0 << 1;
    }
    void coveredCardComesBackWithinTheEpisode()
    {
        QFETCH(int, remainingAtReturnS);
        QFETCH(int, secondsLeft);
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.at(30s);
        QVERIFY(n.monitor.cardVisible());
        n.f.clock.advance(5s);
        QCOMPARE(n.monitor.secondsLeft(), 25);
        n.trayShown = true;
        n.monitor.setCardAllowed(false);
        n.at(std::chrono::seconds(remainingAtReturnS), 40s);
        QVERIFY(n.played.isEmpty());
        QCOMPARE(n.monitor.secondsLeft(), 25);
        n.trayShown = false;
        n.monitor.setCardAllowed(true);
        QVERIFY(n.monitor.cardVisible());
        QCOMPARE(n.monitor.secondsLeft(), secondsLeft);
        n.f.clock.advance(std::chrono::seconds(secondsLeft - 1));
        QVERIFY(n.played.isEmpty());
        n.f.clock.advance(1s);
        QCOMPARE(n.played, QList<int> {1});
    }

    // A card held back by a tray comes when the tray closes, counting only what is left of the
    // episode: an episode that ended under the tray (at its stated length, or at an own end
    // short of it) plays the next one a second later.
    void lateCardCountsWhatIsLeft_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("end"); // "playing", "ended" or "ended short"
        QTest::addColumn<int>("closeAtS"); // remaining when the tray closes
        QTest::addColumn<int>("secondsLeft");
        QTest::addRow("no tray: the card comes at 30 s") << false << "playing" << 40 << 30;
        QTest::addRow("tray closes with 40 s left") << true << "playing" << 40 << 30;
        QTest::addRow("tray closes with 10 s left") << true << "playing" << 10 << 10;
        QTest::addRow("tray closes after the end") << true << "ended" << 0 << 1;
        QTest::addRow("tray closes after an own end 8 s short of the stated length") << true << "ended short" << 8 << 1;
    }
    void lateCardCountsWhatIsLeft()
    {
        QFETCH(bool, tray);
        QFETCH(QString, end);
        QFETCH(int, closeAtS);
        QFETCH(int, secondsLeft);
        const std::chrono::seconds close(closeAtS);
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.at(60s);
        if (tray) {
            n.trayShown = true;
            n.monitor.setCardAllowed(false);
        }
        n.f.clock.advance(60s - close);
        if (end == QLatin1String("ended")) {
            n.f.engine()->reachEnd();
        } else if (end == QLatin1String("ended short")) {
            n.f.engine()->endShort(600s - close);
            n.f.recovery->stoppedAtItsEnd = true;
        } else {
            n.f.engine()->reportPosition(600s - close);
        }
        if (tray) {
            QVERIFY(!n.monitor.shown());
            n.trayShown = false;
            n.monitor.setCardAllowed(true);
        }
        if (end == QLatin1String("playing")) {
            n.at(close - 250ms, 250ms);
            if (closeAtS > 30)
                n.at(30s, close - 30s - 250ms);
        }
        QVERIFY(n.monitor.cardVisible());
        QCOMPARE(n.monitor.secondsLeft(), secondsLeft);
        n.f.clock.advance(std::chrono::seconds(secondsLeft - 1));
        QVERIFY(n.played.isEmpty());
        n.f.clock.advance(1s);
        QCOMPARE(n.played, QList<int> {1});
    }

    void movieGetsNoMonitor()
    {
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.monitor._attachNextUpMonitor(n.f.engine(), QStringLiteral("movie"), kSeries);
        n.at(25s);
        QVERIFY(!n.monitor.shown());
    }

    // A reopen of the same episode puts a new engine in place without a new attach: the
    // monitor listens to it, and the old one no longer counts.
    void followsAReplacedEngine()
    {
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.at(200s);
        QVERIFY(n.openEpisode(101));
        QCOMPARE(n.f.engines.made.size(), 2);
        FakePlaybackEngine *second = n.f.engines.made.last();
        QCOMPARE(n.f.engine(), second);
        QCOMPARE(n.monitor.listenedEngine(), second);
        second->setDuration(600s);
        n.at(25s); // a jump from 200 s before the end: held back one event
        QVERIFY(!n.monitor.shown());
        n.at(24s);
        QVERIFY(n.monitor.shown());
        QCOMPARE(n.monitor.nextIndex(), 1);
    }

    void resetForgetsTheEpisode()
    {
        NextUpFixture n;
        QVERIFY(n.open(101));
        n.at(25s);
        n.monitor._dismissNextUp();
        QVERIFY(n.monitor.dismissed());
        n.monitor._resetNextUp();
        QVERIFY(!n.monitor.dismissed());
        n.at(24s);
        QVERIFY(n.monitor.shown());
    }
};

QTEST_GUILESS_MAIN(NextUpTest)
#include "tst_next_up.moc"
