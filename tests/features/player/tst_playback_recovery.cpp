// Automatic recovery on the fake clock: the live watchdogs and decision (cooldown, probe,
// reopen limits, the offline ladder, the next source), the connectivity probe against the
// stand-in, and the on-demand stall tick, position tracker, false end of file (and the film's
// own end short of its stated length) and source walk.

#include "player_test_fixture.h"
#include "scripted_probe.h"

#include "core/media/history/history_entry.h"
#include "core/utils/async.h"
#include "core/utils/host_resolver.h"
#include "features/player/player_recovery.h"
#include "features/player/state/vod_interruption.h"
#include "features/player/stream_connectivity.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using namespace orvanel;
using namespace orvanel::testing;
using Status = StreamConnectivityStatus;
using Reason = PlaybackRecovery::_LivePlaybackProblemReason;

Q_DECLARE_METATYPE(orvanel::StreamConnectivityStatus)
Q_DECLARE_METATYPE(orvanel::HostLookupOutcome)

namespace {

// Answers every look-up with one outcome, or (`late`) not while it lives: its going ends the
// waits as timed out, as a real resolver's time-out would.
class FakeResolver final : public HostResolver {
public:
    HostLookupOutcome outcome = HostLookupOutcome::addresses;
    bool late = false;
    int lookups = 0;
    ~FakeResolver() override
    {
        for (std::coroutine_handle<> h : m_late->waiting)
            resumeLater(h);
    }
    QCoro::Task<HostLookupOutcome> lookup(QString, Millis) override
    {
        ++lookups;
        if (!late)
            co_return outcome;
        // Named: the wait reads nothing of the resolver after it.
        LateAwaiter wait {m_late};
        co_await wait;
        co_return HostLookupOutcome::timedOut;
    }

private:
    struct Late {
        std::vector<std::coroutine_handle<>> waiting;
    };
    struct LateAwaiter {
        std::shared_ptr<Late> late;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const { late->waiting.push_back(h); }
        void await_resume() const noexcept { }
    };
    std::shared_ptr<Late> m_late = std::make_shared<Late>();
};

PlaybackMicros msToMicros(qint64 ms)
{
    return std::chrono::milliseconds(ms);
}

struct RecoveryFixture : PlayerFixture {
    ScriptedProbe *probe = nullptr;
    PlaybackRecovery *rec = nullptr;

    bool open()
    {
        if (!PlayerFixture::open())
            return false;
        auto scripted = std::make_unique<ScriptedProbe>();
        scripted->clock = &clock;
        probe = scripted.get();
        rec = new PlaybackRecovery(scope(), clock, std::move(scripted));
        installPlayerRecovery(scope(), rec);
        return true;
    }

    QString url(const QString &kind, qint64 id, const QString &ext) const { return xtream->streamUrl(kind, id, ext); }
    QList<PlaybackSourceOption> options(const QString &kind, const QList<qint64> &ids, const QString &ext)
    {
        QList<PlaybackSourceOption> list;
        for (qint64 id : ids) {
            PlaybackSourceOption option;
            option.streamId = id;
            option.name = QStringLiteral("Source ") + QString::number(id);
            option.ext = ext;
            option.url = url(kind, id, ext);
            list.append(option);
        }
        return list;
    }
    bool openLive(const QList<qint64> &ids)
    {
        const QList<PlaybackSourceOption> list = options(QStringLiteral("live"), ids, QStringLiteral("ts"));
        return runTask(player->_openLiveSourceOption(list.first(), std::nullopt, 0, list, QStringLiteral("Channel")))
            .ok();
    }
    bool openVod(const QString &type, const QList<qint64> &ids, qint64 resumeMs = 0)
    {
        const QString kind = type == player_types::movie ? QStringLiteral("movie") : QStringLiteral("series");
        const QList<PlaybackSourceOption> list = options(kind, ids, QStringLiteral("mp4"));
        const std::optional<qint64> seriesId = type == player_types::series ? std::optional<qint64>(7) : std::nullopt;
        return runTask(player->_openVodSourceOption(
                           list.first(), std::nullopt, resumeMs, 0, list, QStringLiteral("Title"), type, seriesId))
            .ok();
    }
    // A movie that plays: 100 s long, at `positionMs`.
    void playingAt(qint64 positionMs)
    {
        engine()->setDuration(msToMicros(100000));
        engine()->reportPosition(msToMicros(positionMs));
    }
    std::optional<bool> liveDecision(Reason reason = Reason::mediaError)
    {
        auto result = runTask(rec->_handleLivePlaybackProblem(*player, reason));
        return result.ok() ? result.value : std::nullopt;
    }
    std::optional<bool> vodDecision()
    {
        auto result = runTask(rec->_handleVodPlaybackProblem(*player));
        return result.ok() ? result.value : std::nullopt;
    }
    void advance(Millis total, Millis step = Millis(250))
    {
        for (Millis done {0}; done < total; done += step) {
            clock.advance(step);
            spinEventLoop(4);
        }
    }
    qint64 streamId() const { return player->state() ? player->state()->streamId() : -1; }
    bool interrupted() { return vodInterruptionProvider(scope())->state().active; }
};

} // namespace

class TestPlaybackRecovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void interruptionNotifier();

    void liveDecisionTable_data();
    void liveDecisionTable();
    void triggersInsideTheCooldownAreDeferred();
    void offlineLadder();
    void healthyResetsAttemptsButKeepsTheCooldown();
    void failedReopenRetriesAfterSixSeconds();
    void switchDuringTheProbeLeavesTheNewSourceAlone();
    void liveWatchdogs_data();
    void liveWatchdogs();

    void probe_data();
    void probe();

    void stallTick_data();
    void stallTick();
    void positionTracker_data();
    void positionTracker();
    void fakeEndOfFile_data();
    void fakeEndOfFile();
    void playAtTheEndStartsOverWhileInterrupted();
    void reopenThatStopsShortAgain_data();
    void reopenThatStopsShortAgain();
    void movieWalksItsSources();
    void theWalkKeepsTheOpenedTitlesEntry();
    void nextSourceStartsItsOwnReopens();
    void episodeGivesUpAfterTwoReopens();
    void firstOpenFailureDecidesAtOnce();
    void playAndSeekWhileInterrupted();
    void pressOverAReopensPicture_data();
    void pressOverAReopensPicture();
    void leavingThePlayerEndsItsRecovery_data();
    void leavingThePlayerEndsItsRecovery();
};

void TestPlaybackRecovery::interruptionNotifier()
{
    FakeClock clock;
    VodInterruptionNotifier notifier(clock);
    notifier.retarget(5); // inactive: nothing
    QVERIFY(!notifier.state().active);
    notifier.begin(90000, 30000);
    const QDateTime since = clock.now();
    clock.advance(Millis(1000));
    notifier.begin(1, 2); // already active: the first start and values stay
    QCOMPARE(notifier.state(), (VodInterruption {true, since, 30000, 90000}));
    notifier.retarget(45000);
    QCOMPARE(notifier.state(), (VodInterruption {true, since, 45000, 90000}));
    notifier.clear();
    QCOMPARE(notifier.state(), VodInterruption {});
}

// ---- live decision -----------------------------------------------------------------------

void TestPlaybackRecovery::liveDecisionTable_data()
{
    QTest::addColumn<QList<qint64>>("sources");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("earlierReopens"); // decisions 6 s apart before the one checked
    QTest::addColumn<bool>("expectedAnswer");
    QTest::addColumn<qint64>("expectedStream");
    QTest::addColumn<int>("expectedNewEngines");
    QTest::addColumn<int>("expectedAttempts");

    const QList<qint64> three {1, 2, 3};
    QTest::addRow("online: first reopen") << three << Status::online << 0 << true << qint64(1) << 1 << 1;
    QTest::addRow("online: second reopen") << three << Status::online << 1 << true << qint64(1) << 1 << 2;
    QTest::addRow("online after 2 reopens: next source") << three << Status::online << 2 << true << qint64(2) << 1 << 0;
    QTest::addRow("unknown: third reopen") << three << Status::unknown << 2 << true << qint64(1) << 1 << 3;
    QTest::addRow("unknown after 3 reopens: next source")
        << three << Status::unknown << 3 << true << qint64(2) << 1 << 0;
    QTest::addRow("offline: no reopen, a retry") << three << Status::offline << 2 << true << qint64(1) << 0 << 2;
    QTest::addRow("one option: gives up") << QList<qint64> {1} << Status::online << 2 << false << qint64(1) << 0 << 2;
}

void TestPlaybackRecovery::liveDecisionTable()
{
    QFETCH(QList<qint64>, sources);
    QFETCH(Status, status);
    QFETCH(int, earlierReopens);
    QFETCH(bool, expectedAnswer);
    QFETCH(qint64, expectedStream);
    QFETCH(int, expectedNewEngines);
    QFETCH(int, expectedAttempts);

    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openLive(sources));
    f.probe->fallback = Status::unknown;
    for (int i = 0; i < earlierReopens; ++i) {
        QCOMPARE(f.liveDecision(), std::optional<bool>(true));
        f.advance(kRecoveryCooldown);
    }
    QCOMPARE(f.rec->liveReopenAttempts(), earlierReopens);

    f.probe->answers = {status};
    const int engines = static_cast<int>(f.engines.made.size());
    QCOMPARE(f.liveDecision(), std::optional<bool>(expectedAnswer));
    QCOMPARE(f.streamId(), expectedStream);
    QCOMPARE(static_cast<int>(f.engines.made.size()) - engines, expectedNewEngines);
    QCOMPARE(f.rec->liveReopenAttempts(), expectedAttempts);
    QCOMPARE(f.rec->liveRetryPending(), status == Status::offline);
    QVERIFY(!f.player->liveRecoveryInFlight());
    if (expectedStream != 1)
        QCOMPARE(f.player->failedLiveSourceIds(), (QSet<qint64> {1}));
}

void TestPlaybackRecovery::triggersInsideTheCooldownAreDeferred()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openLive({1, 2}));
    QCOMPARE(f.liveDecision(), std::optional<bool>(true));
    QCOMPARE(f.probe->calls(), 1);

    f.advance(Millis(2000));
    QCOMPARE(f.liveDecision(Reason::buffering), std::optional<bool>(true)); // deferred by 4 s
    QVERIFY(f.rec->liveRetryPending());
    f.advance(Millis(1000));
    QCOMPARE(f.liveDecision(Reason::notPlaying), std::optional<bool>(true)); // replaces it: 3 s
    QCOMPARE(f.probe->calls(), 1);

    f.advance(Millis(2750));
    QCOMPARE(f.probe->calls(), 1);
    f.advance(Millis(250));
    QCOMPARE(f.probe->calls(), 2); // exactly once, when the cooldown ends
    QCOMPARE(f.probe->calledAt.last(), std::int64_t(6000));
    f.advance(Millis(6500));
    QCOMPARE(f.probe->calls(), 2);
}

void TestPlaybackRecovery::offlineLadder()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openLive({1, 2}));
    f.engine()->setVideo(1280, 720);
    f.probe->fallback = Status::offline;
    QCOMPARE(f.liveDecision(), std::optional<bool>(true));
    f.advance(Millis(100000));
    QList<std::int64_t> gaps;
    for (int i = 1; i < f.probe->calledAt.size(); ++i)
        gaps.append(f.probe->calledAt[i] - f.probe->calledAt[i - 1]);
    // 5 s is shorter than the cooldown left, so the first step waits for the cooldown.
    QCOMPARE(gaps.mid(0, 5), (QList<std::int64_t> {6000, 10000, 20000, 30000, 30000}));
    QCOMPARE(f.engines.made.size(), 1); // never reopened
}

void TestPlaybackRecovery::healthyResetsAttemptsButKeepsTheCooldown()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openLive({1, 2}));
    QCOMPARE(f.liveDecision(), std::optional<bool>(true));
    QCOMPARE(f.rec->liveReopenAttempts(), 1);
    f.engine()->setVideo(1280, 720); // the reopened source shows a picture
    QCOMPARE(f.rec->liveReopenAttempts(), 0);

    f.advance(Millis(3000));
    QCOMPARE(f.liveDecision(Reason::buffering), std::optional<bool>(true));
    QCOMPARE(f.probe->calls(), 1);
    QVERIFY(f.rec->liveRetryPending());
}

void TestPlaybackRecovery::failedReopenRetriesAfterSixSeconds()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openLive({1, 2}));
    f.engines.failUrls = {f.url(QStringLiteral("live"), 1, QStringLiteral("ts"))};
    QCOMPARE(f.liveDecision(), std::optional<bool>(true));
    QCOMPARE(f.rec->liveReopenAttempts(), 1);
    QVERIFY(f.rec->liveRetryPending());
    QCOMPARE(f.streamId(), qint64(1));

    // The retry fails again: that was the last reopen allowed after "online", so the next source.
    f.advance(Millis(6000));
    QCOMPARE(f.probe->calls(), 2);
    QCOMPARE(f.streamId(), qint64(2));
    QCOMPARE(f.player->failedLiveSourceIds(), (QSet<qint64> {1}));
}

void TestPlaybackRecovery::switchDuringTheProbeLeavesTheNewSourceAlone()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openLive({1, 2}));
    f.probe->hold = true;
    TaskResult<bool> decision;
    bool done = false;
    runDetached(
        [](PlaybackRecovery *rec, PlayerNotifier *player, bool *finished, TaskResult<bool> *out) -> QCoro::Task<> {
            out->value = co_await rec->_handleLivePlaybackProblem(*player, Reason::mediaError);
            *finished = true;
        }(f.rec, f.player, &done, &decision),
        QStringLiteral("test decision"));
    QVERIFY(runTask(f.player->switchLiveSource(2)).ok());
    const int engines = static_cast<int>(f.engines.made.size());
    f.probe->release();
    QTRY_VERIFY(done);
    QCOMPARE(decision.value, std::optional<bool>(true));
    QCOMPARE(f.streamId(), qint64(2));
    QCOMPARE(f.engines.made.size(), engines);
    QVERIFY(f.player->failedLiveSourceIds().isEmpty());
}

void TestPlaybackRecovery::liveWatchdogs_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("expectedFirstProbeMs"); // -1: none within 30 s
    QTest::addRow("no video: decision after 7 s") << "no video" << 7000;
    QTest::addRow("video within 7 s: healthy") << "video" << -1;
    QTest::addRow("buffering for 5 s") << "buffering" << 5000;
    QTest::addRow("buffering ends within 5 s") << "short buffering" << -1;
    QTest::addRow("stopped for 5 s without a pause") << "stopped" << 5000;
    QTest::addRow("paused by the viewer") << "paused" << -1;
    QTest::addRow("media error") << "error" << 0;
}

void TestPlaybackRecovery::liveWatchdogs()
{
    QFETCH(QString, scenario);
    QFETCH(int, expectedFirstProbeMs);
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openLive({1, 2}));
    const std::int64_t start = f.clock.monotonicMs();
    FakePlaybackEngine *engine = f.engine();
    if (scenario != QLatin1String("no video"))
        engine->setVideo(1280, 720);
    if (scenario == QLatin1String("buffering")) {
        engine->setBuffering(true);
    } else if (scenario == QLatin1String("short buffering")) {
        engine->setBuffering(true);
        f.advance(Millis(4000));
        engine->setBuffering(false);
    } else if (scenario == QLatin1String("stopped")) {
        engine->setPlaying(false);
    } else if (scenario == QLatin1String("paused")) {
        f.player->togglePlayPause();
        QVERIFY(!engine->playing());
    } else if (scenario == QLatin1String("error")) {
        engine->reportError(QStringLiteral("stream broke"));
        spinEventLoop();
    }
    f.advance(Millis(30000) - Millis(f.clock.monotonicMs() - start));
    if (expectedFirstProbeMs < 0)
        QCOMPARE(f.probe->calls(), 0);
    else
        QCOMPARE(f.probe->calledAt.value(0, -1) - start, std::int64_t(expectedFirstProbeMs));
}

// ---- probe -------------------------------------------------------------------------------

void TestPlaybackRecovery::probe_data()
{
    QTest::addColumn<QString>("host"); // "ip", "name" or "closed" (a port nobody listens on)
    QTest::addColumn<int>("headStatus"); // 0: normal answer; -1: no answer within 1.8 s
    QTest::addColumn<HostLookupOutcome>("dns");
    QTest::addColumn<bool>("dnsLate");
    QTest::addColumn<Status>("expected");
    QTest::addColumn<int>("expectedLookups");

    const auto found = HostLookupOutcome::addresses;
    QTest::addRow("IP host, HEAD 404") << "ip" << 404 << found << false << Status::online << 0;
    QTest::addRow("IP host, HEAD 500") << "ip" << 500 << found << false << Status::online << 0;
    QTest::addRow("answer wins without the late DNS") << "name" << 0 << found << true << Status::online << 1;
    QTest::addRow("HEAD times out, DNS answers") << "name" << -1 << found << false << Status::unknown << 1;
    QTest::addRow("HEAD times out, host unknown")
        << "name" << -1 << HostLookupOutcome::notFound << false << Status::offline << 1;
    QTest::addRow("refused, IP host") << "closed" << 0 << found << false << Status::offline << 0;
}

void TestPlaybackRecovery::probe()
{
    QFETCH(QString, host);
    QFETCH(int, headStatus);
    QFETCH(HostLookupOutcome, dns);
    QFETCH(bool, dnsLate);
    QFETCH(Status, expected);
    QFETCH(int, expectedLookups);

    FakeClock clock;
    XtreamStandIn xtream;
    QVERIFY(xtream.listen());
    if (headStatus > 0)
        xtream.setFault(QStringLiteral("HEAD /movie/5"), FaultSwitch::withStatus(headStatus));
    else if (headStatus < 0)
        xtream.setFault(QStringLiteral("HEAD /movie/5"), FaultSwitch::delayed(4000));
    QString url = xtream.streamUrl(QStringLiteral("movie"), 5, QStringLiteral("mp4"));
    if (host == QLatin1String("name"))
        url.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    if (host == QLatin1String("closed"))
        url.replace(QStringLiteral(":%1/").arg(xtream.port()), QStringLiteral(":1/"));

    FakeResolver resolver;
    resolver.outcome = dns;
    resolver.late = dnsLate;
    NetworkStreamConnectivityProbe probe(clock, &resolver);
    std::optional<Status> answer;
    runDetached(
        [](NetworkStreamConnectivityProbe *p, QString target, std::optional<Status> *out) -> QCoro::Task<> {
            *out = co_await p->_checkStreamConnectivity(target);
        }(&probe, url, &answer),
        QStringLiteral("test probe"));
    if (headStatus < 0) {
        QTRY_VERIFY(xtream.requestCount(QUrl(url).path()) > 0);
        clock.advance(kStreamProbeTimeout - Millis(1));
        spinEventLoop();
        QVERIFY(!answer);
        clock.advance(Millis(1));
    }
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, expected);
    QCOMPARE(resolver.lookups, expectedLookups);
}

// ---- on demand ---------------------------------------------------------------------------

void TestPlaybackRecovery::stallTick_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("interruptedAfterFirstTick");
    QTest::addColumn<int>("probesAfterFirstTick");
    QTest::addColumn<int>("probesAfterSecondTick");
    QTest::addRow("stalled: first tick interrupts, second recovers") << "stalled" << true << 0 << 1;
    QTest::addRow("after an engine error the first tick recovers") << "error" << true << 1 << 1;
    QTest::addRow("stall confirmed by the screen") << "confirmed" << true << 1 << 1;
    QTest::addRow("paused never counts") << "paused" << false << 0 << 0;
    QTest::addRow("progress is no stall") << "progress" << false << 0 << 0;
}

void TestPlaybackRecovery::stallTick()
{
    QFETCH(QString, scenario);
    QFETCH(bool, interruptedAfterFirstTick);
    QFETCH(int, probesAfterFirstTick);
    QFETCH(int, probesAfterSecondTick);
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::movie, {1}));
    f.playingAt(20000);
    f.advance(Millis(5000)); // a first tick sees the progress from the start
    if (scenario == QLatin1String("error"))
        f.engine()->reportError(QStringLiteral("demuxer error"));
    else if (scenario == QLatin1String("paused"))
        f.player->togglePlayPause();

    const auto tick = [&f, &scenario] {
        if (scenario == QLatin1String("progress"))
            f.engine()->reportPosition(f.engine()->position() + msToMicros(5000));
        f.advance(Millis(5000));
    };
    if (scenario == QLatin1String("confirmed")) {
        f.player->reportVodStallConfirmed();
        spinEventLoop();
    } else {
        tick();
    }
    QCOMPARE(f.interrupted(), interruptedAfterFirstTick);
    QCOMPARE(f.probe->calls(), probesAfterFirstTick);
    tick();
    QCOMPARE(f.probe->calls(), probesAfterSecondTick);
    if (probesAfterSecondTick > 0)
        QCOMPARE(f.engine()->openedStart, std::optional<PlaybackMicros>(msToMicros(20000))); // reopened there
}

void TestPlaybackRecovery::positionTracker_data()
{
    QTest::addColumn<qint64>("next");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("sought");
    QTest::addColumn<qint64>("expected");
    QTest::addRow("back 5 s: taken") << qint64(55000) << 1000 << false << qint64(55000);
    QTest::addRow("back 5.001 s: dropped") << qint64(54999) << 1000 << false << qint64(60000);
    QTest::addRow("forward 10 s after 1 s: taken") << qint64(70000) << 1000 << false << qint64(70000);
    QTest::addRow("forward 12 s after 1 s: dropped") << qint64(72000) << 1000 << false << qint64(60000);
    QTest::addRow("forward 12 s after 8 s: taken") << qint64(72000) << 8000 << false << qint64(72000);
    QTest::addRow("zero: dropped") << qint64(0) << 1000 << false << qint64(60000);
    QTest::addRow("anything within 6 s of a seek") << qint64(5000) << 1000 << true << qint64(5000);
}

void TestPlaybackRecovery::positionTracker()
{
    QFETCH(qint64, next);
    QFETCH(int, afterMs);
    QFETCH(bool, sought);
    QFETCH(qint64, expected);
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::movie, {1}));
    f.clock.advance(Millis(10000)); // the open's resume seek is long past
    f.playingAt(60000);
    QCOMPARE(f.player->vodLastKnownPositionMs(), qint64(60000));
    if (sought)
        f.player->seekTo(msToMicros(5000));
    f.clock.advance(Millis(afterMs));
    f.engine()->reportPosition(msToMicros(next));
    QCOMPARE(f.player->vodLastKnownPositionMs(), expected);
    QCOMPARE(f.player->_effectiveVodResumeMs(), expected);
}

void TestPlaybackRecovery::fakeEndOfFile_data()
{
    QTest::addColumn<qint64>("stoppedAtMs"); // of 100 s
    // "stopped": the engine stops there; "cut short": its data ran out there (the connection was
    // closed); "after the end": it played to its own end, then the viewer sought back there; "no
    // length": a title whose length the engine never learnt stops there.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("expected");
    QTest::addRow("15.5 s before the end") << qint64(84500) << "stopped" << true;
    QTest::addRow("15 s before the end") << qint64(85000) << "stopped" << false;
    QTest::addRow("at the end") << qint64(100000) << "stopped" << false;
    QTest::addRow("connection closed 5 s before the end") << qint64(95000) << "cut short" << true;
    QTest::addRow("sought back after the film's own end") << qint64(30000) << "after the end" << false;
    QTest::addRow("a title without a known length stops") << qint64(30000) << "no length" << true;
}

void TestPlaybackRecovery::fakeEndOfFile()
{
    QFETCH(qint64, stoppedAtMs);
    QFETCH(QString, how);
    QFETCH(bool, expected);
    const bool afterTheEnd = how == QLatin1String("after the end");
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::movie, {1}));
    if (afterTheEnd) {
        f.playingAt(96000);
        f.advance(Millis(4000));
        f.engine()->reachEnd();
        f.advance(Millis(1000));
        f.player->seekTo(msToMicros(stoppedAtMs));
        f.engine()->reportPosition(msToMicros(stoppedAtMs));
    } else {
        f.playingAt(stoppedAtMs - 4000);
        f.clock.advance(Millis(4000));
        if (how == QLatin1String("cut short")) {
            f.engine()->endShort(msToMicros(stoppedAtMs));
        } else if (how == QLatin1String("no length")) {
            f.engine()->setDuration(PlaybackMicros {0});
            f.engine()->reportPosition(msToMicros(stoppedAtMs));
            f.engine()->setPlaying(false);
        } else {
            f.engine()->reportPosition(msToMicros(stoppedAtMs));
            f.engine()->setPlaying(false);
        }
    }
    if (how == QLatin1String("cut short")) {
        // Told at the stop: the decision does not wait for the next tick.
        spinEventLoop(10);
        QCOMPARE(f.probe->calls(), 1);
        QCOMPARE(f.engine()->openedStart, std::optional<PlaybackMicros>(msToMicros(stoppedAtMs)));
    } else {
        QCOMPARE(f.rec->_looksLikeVodFakeEof(*f.player), expected);
    }

    const int engines = static_cast<int>(f.engines.made.size());
    f.advance(Millis(afterTheEnd ? 15000 : 5000));
    QCOMPARE(f.probe->calls(), expected ? 1 : 0);
    QCOMPARE(f.interrupted(), expected);
    if (expected)
        QCOMPARE(f.engine()->openedStart, std::optional<PlaybackMicros>(msToMicros(stoppedAtMs)));
    if (!afterTheEnd)
        return;
    // Play plays on from there, in the same engine.
    f.player->togglePlayPause();
    spinEventLoop(10);
    QCOMPARE(f.engines.made.size(), engines);
    QCOMPARE(f.engine()->toggles, 1);
    QVERIFY(f.engine()->playing());
    QVERIFY(!f.interrupted());
}

// A pause in the data on the way to the end still counts as an interruption when the film
// stops at its own end: Play there starts it over in the same engine, not a reopen at the end.
void TestPlaybackRecovery::playAtTheEndStartsOverWhileInterrupted()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::movie, {1}));
    f.playingAt(96000);
    f.clock.advance(Millis(4000));
    // The end told ends an interruption that began before it; one marked while the end stands
    // (a late tick of the stall check) is still there when the viewer presses Play.
    f.engine()->reachEnd();
    vodInterruptionProvider(f.scope(), f.clock)->begin(100000, 96000);
    QVERIFY(f.interrupted());
    const int engines = static_cast<int>(f.engines.made.size());
    f.player->togglePlayPause();
    spinEventLoop(10);
    QCOMPARE(f.engines.made.size(), engines);
    QCOMPARE(f.engine()->toggles, 1);
    QVERIFY(!f.interrupted());
}

// A stated length longer than the film (estimated from the bit rate, padded metadata) makes
// its own end look cut short. The reopen there stops at the same place again: that is the
// end, left alone, with no walk to the other copy. A real cut plays past the place, or stops
// somewhere else, and is recovered as before. A copy whose file is cut short mid-film stops
// at the cut on every reopen too, but far from the stated end: that copy is broken, and after
// two reopens the other one plays.
void TestPlaybackRecovery::reopenThatStopsShortAgain_data()
{
    QTest::addColumn<qint64>("firstAtMs"); // where the first engine runs out of data, of a stated 100 s
    QTest::addColumn<qint64>("againAtMs"); // where a reopen runs out of data
    QTest::addColumn<QString>("outcome"); // "the end", "plays on" (only one reopen stops) or "next copy"
    QTest::addColumn<bool>("cutLength"); // the engines learnt their length from the cut data
    QTest::addRow("stated 8 s too long: stops at the same place")
        << qint64(92000) << qint64(92000) << "the end" << false;
    QTest::addRow("stops 1.5 s after the same place") << qint64(92000) << qint64(93500) << "the end" << false;
    QTest::addRow("a real cut: plays 5 s past it, stops short there")
        << qint64(92000) << qint64(97000) << "plays on" << false;
    QTest::addRow("stops 15 s before the stated end, twice") << qint64(85000) << qint64(85000) << "the end" << false;
    QTest::addRow("stops 15.5 s before the stated end, twice")
        << qint64(84500) << qint64(84500) << "next copy" << false;
    QTest::addRow("copy cut mid-film: stops at the cut on every reopen")
        << qint64(40000) << qint64(40000) << "next copy" << false;
    // Near its length, but that length is only where the data stopped.
    QTest::addRow("length read from the cut data: stops at the same place")
        << qint64(92000) << qint64(92000) << "next copy" << true;
}

void TestPlaybackRecovery::reopenThatStopsShortAgain()
{
    QFETCH(qint64, firstAtMs);
    QFETCH(qint64, againAtMs);
    QFETCH(QString, outcome);
    QFETCH(bool, cutLength);
    const bool theEnd = outcome == QLatin1String("the end");
    const bool nextCopy = outcome == QLatin1String("next copy");
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::movie, {1, 2}));
    f.playingAt(firstAtMs - 4000);
    f.clock.advance(Millis(4000));
    f.engine()->setLengthFromCutData(cutLength);
    f.engine()->endShort(msToMicros(firstAtMs));
    f.advance(Millis(5000));
    QCOMPARE(f.probe->calls(), 1);
    QCOMPARE(f.engines.made.size(), 2);
    QCOMPARE(f.engine()->openedStart, std::optional<PlaybackMicros>(msToMicros(firstAtMs)));

    // The first copy runs out of data at `againAtMs` on every reopen (a real cut only on this
    // one: the next plays on), each time after showing a picture; the other copy plays.
    qsizetype handled = 1;
    std::optional<bool> interruptedAtSecondReopen;
    for (int step = 0; step < 80; ++step) {
        FakePlaybackEngine *engine = f.engine();
        if (f.engines.made.size() > handled && engine && engine->playing() && f.streamId() == 1
            && (theEnd || nextCopy || handled == 1)) {
            handled = f.engines.made.size();
            // As a real engine does, the reopened one shows its picture before it stops.
            engine->setVideo(1280, 720);
            engine->setDuration(msToMicros(100000));
            engine->reportPosition(msToMicros(firstAtMs));
            engine->setLengthFromCutData(cutLength);
            engine->endShort(msToMicros(againAtMs));
        }
        f.advance(Millis(500));
        if (f.engines.made.size() == 3 && !interruptedAtSecondReopen)
            interruptedAtSecondReopen = f.interrupted();
    }
    if (nextCopy) {
        // Two reopens of the first copy, still shown as interrupted, then the other copy there.
        QCOMPARE(f.probe->calls(), 3);
        QCOMPARE(f.engines.made.size(), 4);
        QCOMPARE(interruptedAtSecondReopen, std::optional<bool>(true));
        QCOMPARE(f.streamId(), qint64(2));
        QCOMPARE(f.player->failedMovieSourceIds(), (QSet<qint64> {1}));
        QCOMPARE(f.engine()->openedStart, std::optional<PlaybackMicros>(msToMicros(againAtMs)));
        return;
    }
    QCOMPARE(f.streamId(), qint64(1));
    QVERIFY(f.player->failedMovieSourceIds().isEmpty());
    if (!theEnd) {
        QCOMPARE(f.probe->calls(), 2);
        QCOMPARE(f.engines.made.size(), 3);
        QCOMPARE(f.engine()->openedStart, std::optional<PlaybackMicros>(msToMicros(againAtMs)));
        return;
    }
    QCOMPARE(f.probe->calls(), 1);
    QCOMPARE(f.engines.made.size(), 2);
    QVERIFY(!f.interrupted());
    QCOMPARE(f.rec->vodStalledTicks(), 0);
    // Play at the end is a play press, as at any end: no reopen.
    f.player->togglePlayPause();
    spinEventLoop(10);
    QCOMPARE(f.engines.made.size(), 2);
    QCOMPARE(f.engine()->toggles, 1);
}

void TestPlaybackRecovery::movieWalksItsSources()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::movie, {1, 2, 3}));
    f.playingAt(30000);
    // The second source fails to open: the walk must not count that as a success.
    f.engines.failUrls = {f.url(QStringLiteral("movie"), 2, QStringLiteral("mp4"))};

    QCOMPARE(f.vodDecision(), std::optional<bool>(true)); // reopen 1 of the first
    QCOMPARE(f.streamId(), qint64(1));
    f.advance(kRecoveryCooldown);
    QCOMPARE(f.vodDecision(), std::optional<bool>(true)); // reopen 2
    QCOMPARE(f.streamId(), qint64(1));
    f.advance(kRecoveryCooldown);
    QCOMPARE(f.vodDecision(), std::optional<bool>(true)); // 2 fails, 3 opens
    QCOMPARE(f.streamId(), qint64(3));
    QCOMPARE(f.player->failedMovieSourceIds(), (QSet<qint64> {1, 2}));
    QCOMPARE(f.engine()->openedStart, std::optional<PlaybackMicros>(msToMicros(30000)));

    // The third fails later too: nothing is left and the failed ones are not retried.
    f.advance(kRecoveryCooldown);
    const int engines = static_cast<int>(f.engines.made.size());
    QSignalSpy gaveUp(f.player, &PlayerNotifier::vodRecoveryGaveUp);
    QCOMPARE(f.vodDecision(), std::optional<bool>(false));
    QCOMPARE(f.engines.made.size(), engines);
    QVERIFY(!f.interrupted());
    QCOMPARE(gaveUp.size(), 1);

    // Given up, it stays so while its engine stands stopped short: no decision every cooldown
    // that would begin and end the interruption anew and hide what the screen says.
    f.engine()->reportPosition(msToMicros(31000));
    f.engine()->endShort(msToMicros(31000));
    const int probes = f.probe->calls();
    bool interruptedAgain = false;
    connect(vodInterruptionProvider(f.scope()), &VodInterruptionNotifier::changed, f.player,
        [&] { interruptedAgain = interruptedAgain || f.interrupted(); });
    f.advance(Millis(60000), Millis(500));
    QCOMPARE(f.probe->calls(), probes);
    QCOMPARE(f.engines.made.size(), engines);
    QVERIFY(!interruptedAgain);
    QCOMPARE(gaveUp.size(), 1);
    // Play is the viewer's own try: the copy is opened again where it stopped.
    f.player->togglePlayPause();
    spinEventLoop(20);
    QCOMPARE(f.engines.made.size(), engines + 1);
    QCOMPARE(f.streamId(), qint64(3));
}

// Another copy the walk opens writes the entry of the title the viewer opened, with that
// title's own container: a resume from continue watching opens the title's own file.
void TestPlaybackRecovery::theWalkKeepsTheOpenedTitlesEntry()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    PlayerOpenOptions open;
    QVERIFY(runTask(f.player->openStream(QStringLiteral("movie"), QStringLiteral("1"), QStringLiteral("mkv"),
                        QStringLiteral("Title"), std::nullopt, 0, open))
                .ok());
    f.player->replaceSourceOptions(1,
        f.options(QStringLiteral("movie"), {1}, QStringLiteral("mkv"))
            + f.options(QStringLiteral("movie"), {2}, QStringLiteral("mp4")),
        0);
    f.playingAt(30000);
    for (int reopen = 0; reopen < 2; ++reopen) {
        QCOMPARE(f.vodDecision(), std::optional<bool>(true));
        f.advance(kRecoveryCooldown);
    }
    QCOMPARE(f.vodDecision(), std::optional<bool>(true));
    QCOMPARE(f.streamId(), qint64(2));
    spinEventLoop(20);
    const QList<QVariantMap> entries = f.history();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(history_entry::integerOf(entries.first().value(history_entry::id)), qint64(1));
    QCOMPARE(entries.first().value(history_entry::ext).toString(), QStringLiteral("mkv"));
}

// Each engine shows its first picture before the open returns, so before the watchdog is
// attached: that picture still counts, and the source switched to gets its own two reopens.
void TestPlaybackRecovery::nextSourceStartsItsOwnReopens()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    f.engines.picturesOnOpen = true;
    QVERIFY(f.openVod(player_types::movie, {1, 2}));
    for (const qint64 expected : {1, 1, 2, 2, 2}) {
        f.playingAt(30000);
        QCOMPARE(f.vodDecision(), std::optional<bool>(true));
        QCOMPARE(f.streamId(), expected);
        f.advance(kRecoveryCooldown);
    }
    QCOMPARE(f.engines.made.size(), 6); // the open, two reopens of each, the switch
    QCOMPARE(f.player->failedMovieSourceIds(), (QSet<qint64> {1}));
    f.playingAt(30000);
    QCOMPARE(f.vodDecision(), std::optional<bool>(false));
}

void TestPlaybackRecovery::episodeGivesUpAfterTwoReopens()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::series, {901, 902}));
    for (int i = 0; i < 2; ++i) {
        f.playingAt(30000);
        QCOMPARE(f.vodDecision(), std::optional<bool>(true));
        QVERIFY(f.interrupted());
        f.advance(kRecoveryCooldown);
    }
    const int engines = static_cast<int>(f.engines.made.size());
    QCOMPARE(f.vodDecision(), std::optional<bool>(false));
    QCOMPARE(f.engines.made.size(), engines); // episodes never switch sources here
    QCOMPARE(f.streamId(), qint64(901));
    QVERIFY(!f.interrupted());
}

void TestPlaybackRecovery::firstOpenFailureDecidesAtOnce()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    f.engines.failOpens = true;
    const TaskResult<void> open = f.openMovie(5);
    QVERIFY(open.finished);
    QVERIFY(open.error); // nothing could be done: the open error reaches the caller
    QCOMPARE(f.probe->calls(), 1);
    QCOMPARE(f.engines.made.size(), 2); // the open and one reopen
    QCOMPARE(f.player->failedMovieSourceIds(), (QSet<qint64> {5}));
}

void TestPlaybackRecovery::playAndSeekWhileInterrupted()
{
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::movie, {1}));
    f.playingAt(40000);
    f.advance(Millis(10000)); // a tick with progress, then a stalled one
    QVERIFY(f.interrupted());

    f.player->seekTo(msToMicros(50000));
    QCOMPARE(vodInterruptionProvider(f.scope())->state().resumeMs, qint64(50000));
    QVERIFY(f.engine()->seeks.isEmpty());

    const int engines = static_cast<int>(f.engines.made.size());
    f.player->togglePlayPause();
    spinEventLoop(10);
    QCOMPARE(f.engines.made.size(), engines + 1);
    QCOMPARE(f.engine()->openedStart, std::optional<PlaybackMicros>(msToMicros(50000)));
    QCOMPARE(f.engine()->toggles, 0);
}

// After a reopen the interruption stands until playback gets past where it resumed. A press while
// the reopened engine plays on with its picture is the viewer's pause, not another try; before
// that picture the engine has shown nothing and a press tries again.
void TestPlaybackRecovery::pressOverAReopensPicture_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("pauses");
    QTest::addRow("the reopen plays with its picture: the press pauses") << true << true;
    QTest::addRow("no picture yet: the press reopens") << false << false;
}

void TestPlaybackRecovery::pressOverAReopensPicture()
{
    QFETCH(bool, picture);
    QFETCH(bool, pauses);
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::movie, {1}));
    f.playingAt(40000);
    QCOMPARE(f.vodDecision(), std::optional<bool>(true));
    QCOMPARE(f.engines.made.size(), 2);
    FakePlaybackEngine *reopened = f.engine();
    QVERIFY(reopened->playing());
    if (picture)
        reopened->setVideo(1280, 720);
    f.playingAt(40500);
    spinEventLoop(4);
    QVERIFY(f.interrupted());

    f.player->togglePlayPause();
    spinEventLoop(10);
    QCOMPARE(f.engines.made.size(), pauses ? 2 : 3);
    QCOMPARE(f.engine()->toggles, pauses ? 1 : 0);
    QCOMPARE(f.interrupted(), !pauses);
}

// The viewer leaves while a movie is being recovered, its host offline: whatever the decision
// was doing, nothing of it goes on for the player that closed (no probe, no reopen, no retry).
void TestPlaybackRecovery::leavingThePlayerEndsItsRecovery_data()
{
    QTest::addColumn<QString>("when");
    QTest::addRow("while the offline ladder waits") << "waiting";
    QTest::addRow("while the probe runs") << "probing";
    QTest::addRow("as the probe answers") << "answering";
}

void TestPlaybackRecovery::leavingThePlayerEndsItsRecovery()
{
    QFETCH(QString, when);
    RecoveryFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openVod(player_types::movie, {1, 2}));
    f.probe->fallback = Status::offline;
    f.probe->hold = when != QLatin1String("waiting");
    f.playingAt(30000);
    f.advance(Millis(10000)); // a tick with progress, then a stalled one
    f.engine()->reportPosition(msToMicros(30000));
    f.advance(Millis(5000)); // the second stalled tick starts the decision
    QCOMPARE(f.probe->calls(), 1);
    QCOMPARE(f.rec->vodRetryPending(), when == QLatin1String("waiting"));

    const qsizetype engines = f.engines.made.size();
    // The host answers again while the player closes, before the dispose's first wait ends.
    if (when == QLatin1String("answering")) {
        f.probe->answers = {Status::online};
        f.probe->release();
    }
    QVERIFY(runTask(f.player->disposePlayer()).ok());
    if (when == QLatin1String("probing"))
        f.probe->release();
    spinEventLoop(10);
    // The host stays down: an engine still there would make no progress.
    if (FakePlaybackEngine *engine = f.engine()) {
        engine->setDuration(msToMicros(100000));
        engine->reportPosition(msToMicros(30000));
    }
    f.advance(Millis(120000), Millis(1000));

    QCOMPARE(f.probe->calls(), 1);
    QCOMPARE(f.engines.made.size(), engines);
    QVERIFY(!f.player->state());
    QVERIFY(!f.player->engine());
    QVERIFY(!f.rec->vodRetryPending());
    QVERIFY(!f.interrupted());
}

QTEST_MAIN(TestPlaybackRecovery)
#include "tst_playback_recovery.moc"
