/*
 * Covers the probe that judges whether a playlist's provider answers, and the monitor that decides
 * when to probe and what to publish. The probe tests send real requests to local servers and pass
 * a fake clock where a retry wait or a latency must be exact. The monitor tests swap the probe for
 * a ScriptedProbe, advance the fake clock and then compare the number of calls with the published
 * state. A monitor schedules nothing until a credential is set, and setting one starts the
 * countdown to its first probe. Playback, resume, background and playlist events then move, stop
 * or outdate that schedule.
 */
#include "core/api/playlist_health.h"
#include "core/lifecycle/app_foreground_gate.h"
#include "core/models/credential_notifier.h"
#include "log_capture.h"
#include "m3u_host.h"
#include "test_http_server.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include <QTimer>
#include <QtTest>

#include <qcoro/qcorosignal.h>

using namespace orvanel;
using namespace orvanel::testing;
using Status = PlaylistHealthStatus;

// Qt Test keeps data columns by meta type, so the enum has to be declared before addColumn and
// QFETCH can use it.
Q_DECLARE_METATYPE(PlaylistHealthStatus)

namespace {
// Start of the line logged for a failed attempt. Counting these lines is how the tests see
// attempts from outside the probe.
const QString kFailed = QStringLiteral("[HEALTH] provider probe failed: ");

// Runs a probe on a fake clock, moving the clock past the 5 s wait each time an attempt
// failed, so the retry happens without waiting for real.
TaskResult<PlaylistHealth> runProbe(const Credential &credential, FakeClock &clock, LogCapture &log)
{
    // Failures already answered with an advance. After the first one the count is 1 > 0, so the
    // clock moves once; later ticks see 1 > 1 and leave it alone until a second failure is logged.
    int advancedFor = 0;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (log.count(kFailed) > advancedFor) {
            ++advancedFor;
            // Tied to a logged failure because an advance made earlier would be spent before the
            // retry's wait had begun.
            clock.advance(Millis(5000));
        }
    });
    pump.start(5);
    return runTask(probePlaylistHealth(credential, clock), 20000);
}

// A probe whose answers the test decides, and which can be held until released.
class ScriptedProbe : public QObject {
    Q_OBJECT
public:
    // Credentials in call order. Held calls are included, so the size is the number of probes
    // started, not finished.
    QList<Credential> calls;
    PlaylistHealth next = healthy(150);
    // Read when a call starts. Clearing it lets later calls through but does not free one already
    // waiting; that takes release().
    bool hold = false;

    // 2000 ms already counts as slow, the same boundary that latencyThreshold checks on the real
    // probe.
    static PlaylistHealth healthy(qint64 latency)
    {
        PlaylistHealth h;
        h.status = latency >= 2000 ? Status::slow : Status::online;
        h.latencyMs = latency;
        return h;
    }
    // The returned function captures `this`, so the script must outlive the monitor that calls it.
    PlaylistHealthMonitor::Probe probe()
    {
        return [this](Credential c) { return run(std::move(c)); };
    }
    // The result is stored before the signal, because the signal is what resumes the waiting call
    // that reads it. With no call waiting, the signal is lost and a later held call needs its own
    // release.
    void release(PlaylistHealth result)
    {
        m_released = result;
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();

private:
    QCoro::Task<PlaylistHealth> run(Credential credential)
    {
        calls.append(credential);
        if (!hold)
            co_return next;
        co_await qCoro(this, &ScriptedProbe::released);
        co_return m_released;
    }
    PlaylistHealth m_released;
};

// The member order matters: `monitor` is built from the four objects above it and, being last, is
// destroyed before them.
struct Monitor {
    FakeClock clock;
    CredentialNotifier credential;
    AppForegroundGate gate;
    ScriptedProbe script;
    std::unique_ptr<PlaylistHealthMonitor> monitor;

    Monitor() { monitor = std::make_unique<PlaylistHealthMonitor>(credential, gate, clock, script.probe()); }
    // Calling it again with another server is how a test switches playlists.
    void activate(const QString &server = QStringLiteral("http://one.test"))
    {
        credential.set(Credential::fromXtreamInput(server, QStringLiteral("u"), QStringLiteral("p")));
    }
    // Fractions let a test stop just short of a deadline, then step onto it: 3.999 s with no
    // probe, 0.001 s more and the probe has run.
    void advanceSeconds(double seconds) { clock.advance(Millis(qint64(seconds * 1000))); }
    int calls() const { return int(script.calls.size()); }
    // Empty until a verdict is published, so comparing it is possible even when there is no state
    // to look into.
    std::optional<Status> status() const
    {
        if (!monitor->state())
            return std::nullopt;
        return monitor->state()->health.status;
    }
};
} // namespace

class TestPlaylistHealth : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // probePlaylistHealth against the stand-ins
    void xtreamProviderOnline();
    void xtreamProviderFailing_data();
    void xtreamProviderFailing();
    void m3uRangeAnswerIsOnline();
    void m3uMissingIsUnreachableAfterRetry();
    void m3uSlowHost();
    void latencyThreshold_data();
    void latencyThreshold();
    void endlessBodyDoesNotHoldTheProbe();
    void verdictIsTakenAtTheHead_data();
    void verdictIsTakenAtTheHead();
    void blankM3uUrlIsUnreachableAtOnce();

    // PlaylistHealthMonitor on a fake clock
    void firstProbeAfter4sThenEvery600s();
    void unreachableRepeatsEvery60sAndAnnounces();
    void playersStopTheSchedule();
    void playbackFailuresProbeAtMostEvery30s();
    void resumeMarksStaleAndProbesSoon();
    void aLoadedPlaylistOutdatesAnUnreachableVerdict_data();
    void aLoadedPlaylistOutdatesAnUnreachableVerdict();
    void playlistChangeDuringAProbe();
    void backgroundGateOnlyReschedules();
    void noCredentialSchedulesNothing();
};

// --- probe ---------------------------------------------------------------------------------

void TestPlaylistHealth::xtreamProviderOnline()
{
    XtreamStandIn standIn;
    QVERIFY(standIn.listen());
    // No clock is passed: a first attempt that succeeds has no retry wait to skip.
    const auto result = runTask(
        probePlaylistHealth(Credential::fromXtreamInput(standIn.serverUrl(), standIn.username(), standIn.password())),
        20000);
    QVERIFY(result.ok());
    QCOMPARE(result.value->status, Status::online);
    QVERIFY(result.value->latencyMs.has_value());
    QVERIFY(result.value->accountInfo.has_value());
}

void TestPlaylistHealth::xtreamProviderFailing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("server error") << QStringLiteral("status");
    QTest::newRow("dropped connection") << QStringLiteral("drop");
    QTest::newRow("nobody listening") << QStringLiteral("gone");
}

void TestPlaylistHealth::xtreamProviderFailing()
{
    QFETCH(QString, fault);
    auto standIn = std::make_unique<XtreamStandIn>();
    QVERIFY(standIn->listen());
    // Copied now because the "gone" row destroys the server below, which leaves a real address
    // with nobody behind it.
    const QString server = standIn->serverUrl();
    if (fault == u"status")
        standIn->setFault(QStringLiteral("/player_api.php"), FaultSwitch::withStatus(503));
    else if (fault == u"drop")
        standIn->setFault(QStringLiteral("/player_api.php"), FaultSwitch::dropped());
    else
        standIn.reset();
    FakeClock clock;
    LogCapture log({"orvanel.health"});
    const auto result
        = runProbe(Credential::fromXtreamInput(server, QStringLiteral("demo"), QStringLiteral("orvanel")), clock, log);
    QVERIFY(result.ok());
    QCOMPARE(result.value->status, Status::unreachable);
    // An answer's status is kept, so the screen can say what the server said.
    QCOMPARE(result.value->errorStatus, fault == u"status" ? std::optional<int>(503) : std::nullopt);
    // The first attempt and a single retry, whatever the kind of failure.
    QCOMPARE(log.count(kFailed), 2);
    // (A dropped connection is retried by the network stack itself.)
    if (fault == u"status")
        QCOMPARE(standIn->actionCount(QString()), 2);
    // The log names the failure, never the address that carries the account.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QStringLiteral("password=")) && !line.contains(server), qPrintable(line));
}

void TestPlaylistHealth::m3uRangeAnswerIsOnline()
{
    M3uHost host;
    QVERIFY(host.listen());
    const auto result = runTask(probePlaylistHealth(Credential::m3uList(host.playlistUrl())), 20000);
    QVERIFY(result.ok());
    QCOMPARE(result.value->status, Status::online);
    // A plain M3U list has no account behind it, unlike the Xtream answer above.
    QVERIFY(!result.value->accountInfo);
    QCOMPARE(host.requests().size(), 1);
    // Asks for the first byte only, so checking a large list does not mean downloading it.
    QCOMPARE(host.requests().first().header("range"), QByteArray("bytes=0-0"));
}

void TestPlaylistHealth::m3uMissingIsUnreachableAfterRetry()
{
    M3uHost host;
    QVERIFY(host.listen());
    FakeClock clock;
    LogCapture log({"orvanel.health"});
    const auto result = runProbe(Credential::m3uList(host.playlistUrl(QStringLiteral("/missing.m3u"))), clock, log);
    QVERIFY(result.ok());
    QCOMPARE(result.value->status, Status::unreachable);
    QCOMPARE(result.value->errorStatus, std::optional<int>(404));
    // A 404 gets the same one retry as the other failures, hence two requests.
    QCOMPARE(host.requests().size(), 2);
    QCOMPARE(log.count(kFailed), 2);
    // The line names the status, not a type.
    QCOMPARE(log.count(kFailed + QStringLiteral("HTTP 404")), 2);
}

void TestPlaylistHealth::m3uSlowHost()
{
    M3uHost host;
    QVERIFY(host.listen());
    // This delay is real, as the probe gets no fake clock, so the latency can only be checked
    // against a lower bound.
    host.setSlowness(2100, 10);
    const auto result
        = runTask(probePlaylistHealth(Credential::m3uList(host.playlistUrl(QStringLiteral("/slow.m3u")))), 20000);
    QVERIFY(result.ok());
    QCOMPARE(result.value->status, Status::slow);
    QVERIFY(*result.value->latencyMs >= 2000);
}

void TestPlaylistHealth::latencyThreshold_data()
{
    QTest::addColumn<int>("answerMs");
    QTest::addColumn<PlaylistHealthStatus>("expected");
    // The two rows sit on either side of the limit: 1999 ms is still online and 2000 ms is already
    // slow.
    QTest::newRow("1999 ms") << 1999 << Status::online;
    QTest::newRow("2000 ms") << 2000 << Status::slow;
}

void TestPlaylistHealth::latencyThreshold()
{
    QFETCH(int, answerMs);
    QFETCH(PlaylistHealthStatus, expected);
    FakeClock clock;
    TestHttpServer server;
    QVERIFY(server.listen());
    // The answer takes exactly `answerMs` on the probe's clock.
    server.route(QStringLiteral("/list.m3u"), [&](const HttpRequest &request) {
        // Advancing inside the handler places the delay between request and answer. The measured
        // latency is then exactly `answerMs`, however long the exchange really takes.
        clock.advance(Millis(answerMs));
        return HttpReply::ranged(request, "#EXTM3U\n", "audio/x-mpegurl");
    });
    const auto result = runTask(
        probePlaylistHealth(Credential::m3uList(server.baseUrl().toString() + QStringLiteral("/list.m3u")), clock),
        20000);
    QVERIFY(result.ok());
    QCOMPARE(result.value->status, expected);
    QCOMPARE(*result.value->latencyMs, qint64(answerMs));
}

void TestPlaylistHealth::endlessBodyDoesNotHoldTheProbe()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    // A live stream that ignores the range and never ends.
    server.route(QStringLiteral("/live.ts"), [](const HttpRequest &) {
        HttpReply reply;
        // Without a length the client cannot know when the body is complete, and the stream below
        // keeps sending more every 10 ms.
        reply.omitContentLength = true;
        reply.stream = [](qint64) { return QByteArray(4096, 'G'); };
        reply.streamIntervalMs = 10;
        return reply;
    });
    const auto result = runTask(
        probePlaylistHealth(Credential::m3uList(server.baseUrl().toString() + QStringLiteral("/live.ts"))), 8000);
    // The 8 s limit is real time: a probe that read the body to its end would still be pending
    // here.
    QVERIFY(result.finished);
    QCOMPARE(result.value->status, Status::online);
}

void TestPlaylistHealth::verdictIsTakenAtTheHead_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<PlaylistHealthStatus>("expected");
    QTest::newRow("206, body never sent") << 206 << Status::online;
    QTest::newRow("200, body never sent") << 200 << Status::online;
    QTest::newRow("503, body never sent") << 503 << Status::unreachable;
}

// The head decides, timed when it arrives; a body that never comes is not waited for.
void TestPlaylistHealth::verdictIsTakenAtTheHead()
{
    QFETCH(int, status);
    QFETCH(PlaylistHealthStatus, expected);
    FakeClock clock;
    TestHttpServer server;
    QVERIFY(server.listen());
    server.route(QStringLiteral("/live.ts"), [&](const HttpRequest &) {
        // Runs before the head is sent, so the latency taken at the head is 150 ms.
        clock.advance(Millis(150));
        HttpReply reply = HttpReply::text("#EXTM3U\n", status);
        // The head goes out but not one byte of the body, so anything waiting for the body gets
        // stuck.
        reply.stallAfterBytes = 0;
        return reply;
    });
    LogCapture log({"orvanel.health"});
    // Started here and awaited later, so the 503 row can move the clock between its two attempts.
    auto task
        = probePlaylistHealth(Credential::m3uList(server.baseUrl().toString() + QStringLiteral("/live.ts")), clock);
    // Only the failing row has a retry, so only that row needs the clock moved.
    if (expected == Status::unreachable) {
        // The retry's 5 s wait runs on the clock once the first verdict is in.
        QTRY_COMPARE(log.count(kFailed), 1);
        clock.advance(Millis(5000));
    }
    // Four real seconds are plenty for a verdict at the head; waiting for the body would run into
    // this limit.
    const auto result = runTask(std::move(task), 4000);
    QVERIFY2(result.ok(), "the probe waited for the body");
    QCOMPARE(result.value->status, expected);
    if (expected == Status::online)
        QCOMPARE(*result.value->latencyMs, qint64(150));
    else
        QCOMPARE(log.count(kFailed + QStringLiteral("HTTP %1").arg(status)), 2);
}

void TestPlaylistHealth::blankM3uUrlIsUnreachableAtOnce()
{
    Credential credential = Credential::m3uList(QStringLiteral("http://host.test/list.m3u"));
    // Blanked after construction, so the probe itself has to treat the two spaces as no URL.
    credential.m3uUrl = QStringLiteral("  ");
    LogCapture log({"orvanel.health"});
    FakeClock clock;
    // A QCoro task runs up to its first suspension when called, so the retry's wait is already set
    // when this returns and a single advance is enough.
    auto task = probePlaylistHealth(credential, clock);
    // Both attempts answer at once: only the retry's wait needs the clock.
    clock.advance(Millis(5000));
    const auto result = runTask(std::move(task), 2000);
    QVERIFY(result.ok());
    QCOMPARE(result.value->status, Status::unreachable);
    // No request is made, so no failure is logged. That also rules out runProbe() here, whose pump
    // moves the clock only after such a line.
    QCOMPARE(log.count(kFailed), 0);
}

// --- monitor -------------------------------------------------------------------------------

void TestPlaylistHealth::firstProbeAfter4sThenEvery600s()
{
    Monitor m;
    m.activate();
    // There is no state at all before the first verdict, so every caller has to allow for null.
    QVERIFY(!m.monitor->state());
    m.advanceSeconds(3.999);
    QCOMPARE(m.calls(), 0);
    m.advanceSeconds(0.001);
    QCOMPARE(m.calls(), 1);
    QCOMPARE(m.status(), Status::online);
    // A provider found online at the first look is not news and raises no notice.
    QCOMPARE(m.monitor->state()->noticeCount, 0);
    // The period counts from the probe at 4 s, so the second one falls at 604 s and the third at
    // 1204 s.
    m.advanceSeconds(599.999);
    QCOMPARE(m.calls(), 1);
    m.advanceSeconds(0.001);
    QCOMPARE(m.calls(), 2);
    m.advanceSeconds(600);
    QCOMPARE(m.calls(), 3);
}

void TestPlaylistHealth::unreachableRepeatsEvery60sAndAnnounces()
{
    Monitor m;
    LogCapture log({"orvanel.health"});
    m.script.next = PlaylistHealth::unreachable();
    m.activate();
    m.advanceSeconds(4);
    QCOMPARE(m.status(), Status::unreachable);
    // Unlike a first online verdict, a first unreachable one is announced.
    QCOMPARE(m.monitor->state()->noticeCount, 1);
    QCOMPARE(log.count(QStringLiteral("[HEALTH] provider silent, notice #1")), 1);
    // After a failure the next probe comes in 60 s instead of 600 s. The repeated verdict changes
    // nothing, so the notice count stays at 1.
    m.advanceSeconds(60);
    QCOMPARE(m.calls(), 2);
    QCOMPARE(m.monitor->state()->noticeCount, 1);
    // Coming back is announced too, which takes the count to 2.
    m.script.next = ScriptedProbe::healthy(320);
    m.advanceSeconds(60);
    QCOMPARE(m.calls(), 3);
    QCOMPARE(m.status(), Status::online);
    QCOMPARE(m.monitor->state()->noticeCount, 2);
    QCOMPARE(log.count(QStringLiteral("[HEALTH] provider back (320 ms), notice #2")), 1);
    // The verdict is online again, so the 600 s period applies and 60 s bring no probe.
    m.advanceSeconds(60);
    QCOMPARE(m.calls(), 3);
}

void TestPlaylistHealth::playersStopTheSchedule()
{
    Monitor m;
    m.activate();
    m.advanceSeconds(4);
    QCOMPARE(m.calls(), 1);
    m.advanceSeconds(100);
    m.monitor->onPlaybackStarted();
    // Two players are now running. The schedule stays stopped until both have ended, so the first
    // onPlaybackEnded() below changes nothing.
    m.monitor->onPlaybackStarted();
    QVERIFY(!m.monitor->hasScheduledProbe());
    m.advanceSeconds(2000);
    QCOMPARE(m.calls(), 1);
    m.monitor->onPlaybackEnded();
    QVERIFY(!m.monitor->hasScheduledProbe());
    m.monitor->onPlaybackEnded();
    // The period has long passed: the next probe is 3 s away.
    m.advanceSeconds(2.999);
    QCOMPARE(m.calls(), 1);
    m.advanceSeconds(0.001);
    QCOMPARE(m.calls(), 2);

    // Ending a player early in the period waits for the rest of it.
    m.advanceSeconds(200);
    m.monitor->onPlaybackStarted();
    m.monitor->onPlaybackEnded();
    // 200 s of the 600 s period had passed when the player ended, which leaves 400 s.
    m.advanceSeconds(399.999);
    QCOMPARE(m.calls(), 2);
    m.advanceSeconds(0.001);
    QCOMPARE(m.calls(), 3);
}

void TestPlaylistHealth::playbackFailuresProbeAtMostEvery30s()
{
    Monitor m;
    m.activate();
    m.advanceSeconds(4);
    QCOMPARE(m.calls(), 1);
    m.monitor->onPlaybackStarted();
    m.script.next = PlaylistHealth::unreachable();
    // A playback failure probes at once, even though the running player has stopped the regular
    // schedule.
    m.monitor->onPlaybackFailed();
    QCOMPARE(m.calls(), 2);
    // Published while a player runs: announced, but stale at once so nothing shows it.
    QCOMPARE(m.status(), Status::unreachable);
    QVERIFY(m.monitor->state()->stale);
    QCOMPARE(m.monitor->state()->noticeCount, 1);
    m.advanceSeconds(10);
    // Only 10 s after the last probe, so this failure is ignored.
    m.monitor->onPlaybackFailed();
    QCOMPARE(m.calls(), 2);
    // Makes 30 s since the last probe, which is enough. The ignored failure did not restart the
    // count, or this would be only 20 s.
    m.advanceSeconds(20);
    m.monitor->onPlaybackFailed();
    QCOMPARE(m.calls(), 3);
}

void TestPlaylistHealth::resumeMarksStaleAndProbesSoon()
{
    Monitor m;
    m.script.next = PlaylistHealth::unreachable();
    m.activate();
    m.advanceSeconds(4);
    QVERIFY(!m.monitor->state()->stale);
    // The old verdict stays readable but is marked stale, and the next probe moves up to 3 s away
    // instead of waiting out the 60 s repeat.
    m.monitor->onAppResumed();
    QVERIFY(m.monitor->state()->stale);
    m.advanceSeconds(2.999);
    QCOMPARE(m.calls(), 1);
    m.advanceSeconds(0.001);
    QCOMPARE(m.calls(), 2);
    // The new verdict replaces the stale one, even though it is unreachable again.
    QVERIFY(!m.monitor->state()->stale);

    // During playback a resume changes nothing.
    m.monitor->onPlaybackStarted();
    const auto before = m.monitor->state();
    m.monitor->onAppResumed();
    QVERIFY(!m.monitor->hasScheduledProbe());
    m.advanceSeconds(10);
    QCOMPARE(m.calls(), 2);
    QCOMPARE(m.monitor->state()->stale, true); // marked by the playback start
    Q_UNUSED(before);
}

// The playlist's catalog was just downloaded (a Retry after a failed load): the provider
// answers, so "Playlist unreachable" goes at once, and a probe that started before the load
// does not bring it back.
void TestPlaylistHealth::aLoadedPlaylistOutdatesAnUnreachableVerdict_data()
{
    QTest::addColumn<bool>("probeRunning");
    QTest::addRow("no probe running") << false;
    QTest::addRow("a probe running since before the load") << true;
}

void TestPlaylistHealth::aLoadedPlaylistOutdatesAnUnreachableVerdict()
{
    QFETCH(bool, probeRunning);
    Monitor m;
    m.script.next = PlaylistHealth::unreachable();
    m.activate();
    m.advanceSeconds(4);
    QCOMPARE(m.status(), Status::unreachable);
    QCOMPARE(m.monitor->state()->noticeCount, 1);
    if (probeRunning) {
        // Set before the 60 s repeat is due, so the second probe starts and is still open when the
        // load is reported.
        m.script.hold = true;
        m.advanceSeconds(60);
        QCOMPARE(m.calls(), 2);
    }

    m.monitor->onPlaylistLoaded();
    QVERIFY(m.monitor->state()->stale);
    // Applies to the next probe only; the one already waiting needs the release below.
    m.script.hold = false;
    m.script.next = ScriptedProbe::healthy(140);
    if (probeRunning) {
        m.script.release(PlaylistHealth::unreachable());
        // Lets the event loop run for 20 ms so the late answer is really processed. Without it the
        // check could pass just because nothing had arrived yet.
        QTest::qWait(20);
        QVERIFY2(m.monitor->state()->stale, "the older probe's verdict came back");
    }
    // One or two calls so far, depending on the row, so the next probe is counted relative to
    // this. It is due 3 s after the load in both cases.
    const int calls = m.calls();
    m.advanceSeconds(2.999);
    QCOMPARE(m.calls(), calls);
    m.advanceSeconds(0.001);
    QTRY_COMPARE(m.calls(), calls + 1);
    QTRY_COMPARE(m.status(), Status::online);
    QVERIFY(!m.monitor->state()->stale);
    // No "reachable again" for an outage the viewer no longer sees.
    QCOMPARE(m.monitor->state()->noticeCount, 1);
}

void TestPlaylistHealth::playlistChangeDuringAProbe()
{
    Monitor m;
    m.activate(QStringLiteral("http://old.test"));
    m.script.hold = true;
    m.advanceSeconds(4);
    QCOMPARE(m.calls(), 1);

    // The old probe is still running when the playlist changes.
    m.activate(QStringLiteral("http://new.test"));
    // The old playlist's state goes at once, before anything is known about the new one.
    QVERIFY(!m.monitor->state());
    m.script.hold = false;
    m.script.next = ScriptedProbe::healthy(90);
    // A full new 4 s delay applies, and the new probe does not wait for the old one to finish.
    m.advanceSeconds(3.999);
    QCOMPARE(m.calls(), 1);
    m.advanceSeconds(0.001);
    QCOMPARE(m.calls(), 2);
    // Index 1 is the second call, so the probe after the change used the new credential.
    QCOMPARE(m.script.calls.at(1).serverUrl, QStringLiteral("http://new.test"));
    QCOMPARE(m.status(), Status::online);

    // The old answer arrives late: neither published nor scheduling anything.
    m.script.release(PlaylistHealth::unreachable());
    QTRY_COMPARE(m.status(), Status::online);
    QCoreApplication::processEvents();
    QCOMPARE(m.status(), Status::online);
    // The latency shows whose verdict is standing: 90 ms comes from the new playlist's probe.
    QCOMPARE(m.monitor->state()->health.latencyMs, std::optional<qint64>(90));
    // 600 s from the new probe. Had the late unreachable answer counted, its 60 s repeat would
    // have added calls by now.
    m.advanceSeconds(599.999);
    QCOMPARE(m.calls(), 2);
    m.advanceSeconds(0.001);
    QCOMPARE(m.calls(), 3);
}

void TestPlaylistHealth::backgroundGateOnlyReschedules()
{
    FakeClock clock;
    CredentialNotifier credential;
    // The Monitor helper uses the gate's default setting, so this test builds the parts itself to
    // switch the gate on.
    AppForegroundGate gate(/*enabled=*/true);
    ScriptedProbe script;
    PlaylistHealthMonitor monitor(credential, gate, clock, script.probe());
    credential.set(
        Credential::fromXtreamInput(QStringLiteral("http://one.test"), QStringLiteral("u"), QStringLiteral("p")));
    gate.onBackground();
    clock.advance(Millis(4000));
    QCOMPARE(script.calls.size(), 0);
    // The probe due at 4 s was put off, not dropped: something is still scheduled while the app is
    // in the background.
    QVERIFY(monitor.hasScheduledProbe());
    gate.onForeground();
    // Back in the foreground the postponed probe runs within 3 s, without a new 4 s start delay.
    clock.advance(Millis(3000));
    QCOMPARE(script.calls.size(), 1);
}

void TestPlaylistHealth::noCredentialSchedulesNothing()
{
    Monitor m;
    QVERIFY(!m.monitor->hasScheduledProbe());
    // Both events lead to a probe when a playlist is active; without one they must leave the
    // schedule empty.
    m.monitor->onAppResumed();
    m.monitor->onPlaybackFailed();
    m.advanceSeconds(1000);
    QCOMPARE(m.calls(), 0);
    m.activate();
    // Removed before the 4 s have passed, so the probe already scheduled must go with the
    // credential.
    m.credential.set(std::nullopt);
    m.advanceSeconds(1000);
    QCOMPARE(m.calls(), 0);
}

QTEST_GUILESS_MAIN(TestPlaylistHealth)
#include "tst_playlist_health.moc"
