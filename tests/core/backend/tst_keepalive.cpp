/*
 * Checks when two periodic services send their requests and what those look like: the session ping
 * and the health request. Each test starts a service, moves a fake clock by hand and counts the
 * matching requests that the fixture's account recorded, so periods of 45 s and 240 s take no real
 * time. The requests themselves still need the event loop, so counts are awaited and not read at
 * once.
 */
#include "account_sync_fixture.h"
#include "log_capture.h"

#include "core/backend/backend_keepalive_service.h"
#include "core/backend/backend_session_ping_service.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class KeepAliveTest : public QObject {
    Q_OBJECT

private:
    AccountSyncFixture f;
    // Services are built on *m_clock, so it must exist before them; a new one for each test keeps
    // advances from carrying over.
    std::unique_ptr<FakeClock> m_clock;

    int pings() const { return f.requestsOf("POST", "/session/ping"); }
    int healthChecks() const { return f.requestsOf("GET", "/health"); }
    // Lets requests that were started reach the stand-in, then checks the count stays.
    bool settlesAt(const std::function<int()> &count, int expected)
    {
        // Waits for at least the expected count, so a surplus also ends the wait and fails the
        // exact comparison below. For 0 the condition holds at once, and only the pause that
        // follows lets an unwanted request show up.
        if (!QTest::qWaitFor([&] { return count() >= expected; }, 3000))
            return false;
        QTest::qWait(30);
        return count() == expected;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(f.open());
        m_clock = std::make_unique<FakeClock>();
    }
    void cleanup()
    {
        f.close();
        m_clock.reset();
    }

    // An immediate ping, then one every 45 s; a second start sends nothing more, and a start
    // after stop begins a new period with an immediate ping.
    void sessionPingPeriods()
    {
        QVERIFY(f.signIn());
        BackendSessionPingService ping(*f.client, f.storage(), nullptr, *m_clock);
        ping.start();
        ping.start();
        QVERIFY(settlesAt([this] { return pings(); }, 1));
        // One millisecond short of the period, then the missing one. A single jump of 45000 would
        // also pass with a shorter period.
        m_clock->advance(Millis(44999));
        QVERIFY(settlesAt([this] { return pings(); }, 1));
        m_clock->advance(Millis(1));
        QVERIFY(settlesAt([this] { return pings(); }, 2));

        m_clock->advance(Millis(20000));
        ping.stop();
        // More than two periods of 45 s, so a timer that outlived stop() would show.
        m_clock->advance(Millis(100000));
        QVERIFY(settlesAt([this] { return pings(); }, 2));
        ping.start();
        QVERIFY(settlesAt([this] { return pings(); }, 3));
        m_clock->advance(Millis(45000));
        QVERIFY(settlesAt([this] { return pings(); }, 4));
        const HttpRequest &last = f.account->requests().last();
        QVERIFY(last.header("authorization").startsWith("Bearer "));
        QCOMPARE(last.body, QByteArray("{\"platform\":\"windows\"}"));
    }

    // Signed out, a tick sends nothing; a failing ping is silent and the next tick pings again.
    void sessionPingQuietWithoutSessionAndOnFailure()
    {
        LogCapture log({"orvanel.sync", "orvanel.keepalive", "orvanel.auth"});
        BackendSessionPingService ping(*f.client, f.storage(), nullptr, *m_clock);
        ping.start();
        // The service runs without a session; the sign-in below is picked up by the next tick,
        // with no second start().
        QVERIFY(ping.isRunning());
        QVERIFY(settlesAt([this] { return pings(); }, 0));

        QVERIFY(f.signIn());
        // Only the first ping after sign-in gets the 500. It still counts, because pings() counts
        // requests received, not successes.
        f.account->script("POST /session/ping", FaultSwitch::withStatus(500).times(1));
        m_clock->advance(BackendSessionPingService::kPeriod);
        QVERIFY(settlesAt([this] { return pings(); }, 1));
        m_clock->advance(BackendSessionPingService::kPeriod);
        QVERIFY(settlesAt([this] { return pings(); }, 2));
        QCOMPARE(log.lines(), QStringList());
    }

    // Ticks do not wait for the previous ping.
    void sessionPingTicksDoNotWait()
    {
        QVERIFY(f.signIn());
        // The answer takes 2 s while the second ping must arrive within 1 s, so a service waiting
        // for the first answer would miss the limit.
        f.account->script("POST /session/ping", FaultSwitch::delayed(2000));
        BackendSessionPingService ping(*f.client, f.storage(), nullptr, *m_clock);
        ping.start();
        QVERIFY(QTest::qWaitFor([this] { return pings() == 1; }));
        m_clock->advance(BackendSessionPingService::kPeriod);
        QVERIFY(QTest::qWaitFor([this] { return pings() == 2; }, 1000));
        ping.stop();
    }

    // Health requests go to the base URL with one "/" before "health", without Authorization
    // even while signed in: at once, then every 240 s; a second start asks once more at once
    // but keeps one period.
    void keepAlivePeriodsAndRequestForm_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addRow("plain base URL") << "";
        QTest::addRow("base URL ending in a slash") << "/";
    }
    void keepAlivePeriodsAndRequestForm()
    {
        QFETCH(QString, suffix);
        QVERIFY(f.signIn());
        BackendKeepAliveService keepAlive(f.account->baseUrl().toString() + suffix, nullptr, nullptr, *m_clock);
        // In the "/" row the slash is dropped here, which keeps the target below at /health and
        // not //health.
        QCOMPARE(keepAlive.baseUrl(), f.account->baseUrl().toString());
        keepAlive.start();
        QVERIFY(settlesAt([this] { return healthChecks(); }, 1));
        m_clock->advance(Millis(239999));
        QVERIFY(settlesAt([this] { return healthChecks(); }, 1));
        m_clock->advance(Millis(1));
        QVERIFY(settlesAt([this] { return healthChecks(); }, 2));
        keepAlive.start();
        QVERIFY(settlesAt([this] { return healthChecks(); }, 3));
        // One period adds one request, 3 to 4. Had the second start left the first timer running
        // as well, the count would reach 5.
        m_clock->advance(BackendKeepAliveService::kPeriod);
        QVERIFY(settlesAt([this] { return healthChecks(); }, 4));
        QVERIFY(runTask(keepAlive.pingNow()).ok());
        QCOMPARE(healthChecks(), 5);

        // Goes through the whole log, not only the health requests, so it relies on signIn()
        // leaving nothing there.
        for (const HttpRequest &r : f.account->requests()) {
            QCOMPARE(r.target, QByteArray("/health"));
            QVERIFY(!r.headers.contains("authorization"));
        }
    }

    void keepAliveBaseUrl_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("base");
        QTest::addRow("one slash removed") << "http://h.test/"
                                           << "http://h.test";
        QTest::addRow("only one slash removed") << "http://h.test//"
                                                << "http://h.test/";
        QTest::addRow("empty gives the default") << "" << QString::fromLatin1(kDefaultBackendBaseUrl);
        // Fixes the order of the steps: the slash is removed first, and the empty rest then gives
        // the default.
        QTest::addRow("a lone slash gives the default") << "/" << QString::fromLatin1(kDefaultBackendBaseUrl);
    }
    void keepAliveBaseUrl()
    {
        QFETCH(QString, given);
        QFETCH(QString, base);
        QCOMPARE(BackendKeepAliveService::keepAliveBaseUrl(given), base);
    }

    // A failed health request writes one line and nothing else; pingNow never fails.
    void keepAliveFailureIsOneLine()
    {
        LogCapture log({"orvanel.keepalive"});
        // Fails the first request only; the second pingNow() succeeds and must add no line.
        f.account->script("GET /health", FaultSwitch::withStatus(503).times(1));
        BackendKeepAliveService keepAlive(f.account->baseUrl().toString(), nullptr, nullptr, *m_clock);
        QVERIFY(runTask(keepAlive.pingNow()).ok());
        QCOMPARE(log.lines(), QStringList {"[KeepAlive] /health failed: HTTP status 503"});
        QVERIFY(runTask(keepAlive.pingNow()).ok());
        QCOMPARE(log.lines().size(), 1);
    }

    // A request does not wait for a slow one before it.
    void keepAliveTicksDoNotWait()
    {
        f.account->script("GET /health", FaultSwitch::delayed(2000));
        // The system clock will do, because the second request comes from a second start() and not
        // from a tick.
        BackendKeepAliveService keepAlive(f.account->baseUrl().toString(), nullptr, nullptr, Clock::system());
        keepAlive.start();
        QVERIFY(QTest::qWaitFor([this] { return healthChecks() == 1; }));
        keepAlive.start();
        QVERIFY(QTest::qWaitFor([this] { return healthChecks() == 2; }, 1000));
    }
};

// Supplies a main() with a QCoreApplication, whose event loop the requests and waits need, but no
// GUI.
QTEST_GUILESS_MAIN(KeepAliveTest)
#include "tst_keepalive.moc"
