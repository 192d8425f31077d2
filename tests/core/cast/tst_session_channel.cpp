/*
 * Drives a CastSession against an in-process receiver on loopback TLS and checks both what goes
 * over the wire and what the session reports back. The class below is a Qt Test fixture: its
 * private slots run as tests, and a slot ending in _data supplies the rows for the slot of the
 * same name. Most tests first build a connected Rig, then script the receiver and compare its
 * record of messages, the session's callbacks and its diagnostics log. Timeouts, pauses and
 * heartbeats run on a FakeClock that moves when a test advances it, while socket traffic needs the
 * real event loop, hence the mix of clock.advance with QTRY_ and qWait. Expecting that nothing
 * happens takes a flush or a short qWait first, since a bare check could pass before the message
 * was handled.
 */
#include "core/cast/cast_session.h"
#include "core/utils/json.h"

#include "cast_receiver_stand_in.h"
#include "started_task.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel::testing;

namespace orvanel {

namespace {

// The part of a message that the launch and stop tests compare. The defaulted equality lets whole
// lists go through QCOMPARE, so order and count are checked along with content.
struct Sent {
    QString type;
    QString destination;
    // Holds just the text after the last dot of the namespace, such as "receiver", "media" or
    // "connection".
    QString namespaceName;
    bool operator==(const Sent &) const = default;
};

// Lists what the session sent, in order of arrival. Heartbeats are left out because advancing the
// clock can add PINGs that would upset the exact lists and counts.
QList<Sent> sentBy(const CastReceiverStandIn &receiver)
{
    QList<Sent> out;
    for (const CastMessage &m : receiver.received()) {
        if (m.namespaceName != cast_ns::kHeartbeat)
            out.append({m.payloadType(), m.destinationId, m.namespaceName.section('.', -1)});
    }
    return out;
}

bool anyLineContains(const QStringList &lines, const QString &text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); });
}

} // namespace

class CastSessionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    SelfSignedIdentity m_identity;

    // One session and its receiver for a single test. Members are built in declaration order, so
    // the clock has to stand before the session that is constructed with it; destruction runs in
    // reverse, so the session also goes before the clock.
    struct Rig {
        FakeClock clock;
        CastReceiverStandIn receiver;
        CastSession session {clock};
        QStringList errors;
        int ended = 0;
    };

    // Returns null on any failed step, because QVERIFY contains a plain return and cannot be used
    // in a function with a result. Callers check the pointer before going on. The CONNECT stays in
    // the receiver's record, so later counts include it unless the test clears the record.
    std::unique_ptr<Rig> connected()
    {
        auto rig = std::make_unique<Rig>();
        if (!rig->receiver.listen(m_identity))
            return nullptr;
        // The callbacks hold a raw pointer to the Rig. It stays valid when the unique_ptr is
        // handed to the caller, since the Rig itself does not move on the heap.
        rig->session.setErrorCallback([r = rig.get()](const QString &e) { r->errors << e; });
        rig->session.setEndedCallback([r = rig.get()] { ++r->ended; });
        const auto result = runTask(rig->session.connect({"Stand-in", "127.0.0.1", rig->receiver.port()}));
        if (!result.ok())
            return nullptr;
        // The receiver has taken the connection and its CONNECT.
        if (!QTest::qWaitFor([&] { return rig->receiver.hasClient() && !rig->receiver.received().isEmpty(); }))
            return nullptr;
        return rig;
    }

    // Waits until the session has handled everything the receiver sent before.
    static void flush(Rig &rig)
    {
        bool seen = false;
        const auto c = QObject::connect(&rig.session, &CastSession::messageReceived, [&](const CastMessage &m) {
            if (m.payload == QLatin1String("{\"type\":\"FLUSH\"}"))
                seen = true;
        });
        rig.receiver.send("receiver-0", "sender-0", "urn:x-cast:test", "{\"type\":\"FLUSH\"}");
        QTRY_VERIFY(seen);
        // The handler captures a local by reference, so it must be gone before this function
        // returns.
        QObject::disconnect(c);
    }

private Q_SLOTS:
    // Qt Test runs this once before the tests. The identity is made here and shared by the
    // receivers of all rigs; its files live in the temporary directory, which therefore belongs to
    // the fixture.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        m_identity = makeSelfSignedIdentity(m_dir.path(), &error);
        QVERIFY2(m_identity.isValid(), qPrintable(error));
    }

    void connectsOverTls()
    {
        auto rig = connected();
        QVERIFY(rig);
        QTRY_COMPARE(rig->receiver.received().size(), 1);
        const CastMessage hello = rig->receiver.received().first();
        QCOMPARE(hello.sourceId, QStringLiteral("sender-0"));
        QCOMPARE(hello.destinationId, QStringLiteral("receiver-0"));
        QCOMPARE(hello.namespaceName, cast_ns::kConnection);
        QCOMPARE(hello.payload, QStringLiteral("{\"type\":\"CONNECT\",\"connType\":0,\"origin\":{}}"));
        const QStringList log = rig->session.diagnostics();
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0].endsWith(QStringLiteral(" Connecting to 127.0.0.1:%1").arg(rig->receiver.port())));
        // A fixed stamp can be expected because the session takes the log time from the FakeClock,
        // not from the system.
        QVERIFY(log[0].startsWith(QStringLiteral("2026-01-15T12:00:00.000")));
        QVERIFY(log[1].endsWith(QStringLiteral(" Connected OK")));
    }

    // The details keep the socket's own reason for the failure.
    void connectFailureNamesThePort_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("reason");
        // Port 0 means the default port, where nothing listens on loopback here.
        QTest::addRow("refused") << "127.0.0.1"
                                 << "Connection refused";
        // A name no lookup can answer, refused before any query goes out.
        QTest::addRow("host not found") << "no such host"
                                        << "Host not found";
    }

    // The user's message gives the host and the port really used, so port 0 must show up as 8009.
    // The cause appears in the log instead.
    void connectFailureNamesThePort()
    {
        QFETCH(QString, host);
        QFETCH(QString, reason);
        FakeClock clock;
        CastSession session(clock);
        const auto result = runTask(session.connect({"TV", host, 0}), 20000);
        QVERIFY(result.finished);
        QVERIFY_THROWS_EXCEPTION(CastException, result.rethrow());
        QCOMPARE(result.errorText(),
            QStringLiteral("Could not connect to %1:8009. Make sure the device is on and on the same network.")
                .arg(host));
        const QStringList log = session.diagnostics();
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0].endsWith(QStringLiteral("Connecting to %1:8009").arg(host)));
        // section from field 1 drops the leading time stamp: "<stamp> Connection failed: Host not
        // found" becomes "Connection failed: Host not found".
        QCOMPARE(log[1].section(QLatin1Char(' '), 1), QStringLiteral("Connection failed: ") + reason);
    }

    // Closing the session during the pause after stopping a running receiver application ends
    // the launch inside the call, as every other wait of the session.
    void closeNowEndsTheStopPause()
    {
        auto rig = connected();
        QVERIFY(rig);
        auto &receiver = rig->receiver;
        receiver.setRunningApp(CastReceiverStandIn::RunningApp {"web-old", std::optional<QString>("session-old")});
        // Waiting for the CONNECT before clearing matters: if it arrived afterwards it would be
        // counted among the four messages expected below.
        QTRY_COMPARE(receiver.received().size(), 1); // CONNECT
        receiver.clearReceived();
        StartedTask<std::optional<CastSession::ReceiverApp>> task(rig->session._forceLaunchReceiver());
        // GET_STATUS, CONNECT and media STOP to the old application, its STOP: the pause runs.
        QTRY_COMPARE(sentBy(receiver).size(), 4);
        // Real time passes but the FakeClock stands still, so the pause cannot run out by itself.
        QTest::qWait(50);
        QVERIFY(!task.finished());
        rig->session.closeNow();
        // A plain QVERIFY, not QTRY_VERIFY: the task must already be finished when closeNow
        // returns, without another turn of the event loop.
        QVERIFY(task.finished());
        QVERIFY(task.result().ok());
        // The interrupted launch is not an error. The task succeeds with an empty optional, the
        // same result as a launch that got no application.
        QVERIFY(!task.result().value->has_value());
    }

    // A host that takes the TCP connection and never completes the handshake: the connect
    // gives up after 10 s with the usual failure instead of waiting for ever.
    void connectGivesUpOnAStalledHandshake()
    {
        CastHandshakeStall stall;
        QVERIFY(stall.listen());
        FakeClock clock;
        CastSession session(clock);
        StartedTask<void> task(session.connect({"TV", "127.0.0.1", stall.port()}));
        QTRY_COMPARE(stall.accepted(), 1);
        QTest::qWait(100);
        // One millisecond short of the limit: at 9999 ms the connect must still be pending, and
        // the single step to 10000 ms ends it. This pins the limit exactly without a real wait of
        // ten seconds.
        clock.advance(Millis(9999));
        QTest::qWait(50);
        QVERIFY(!task.finished());
        QVERIFY(session.isConnecting());
        clock.advance(Millis(1));
        QTRY_VERIFY(task.finished());
        QVERIFY_THROWS_EXCEPTION(CastException, task.result().rethrow());
        QCOMPARE(task.result().errorText(),
            QStringLiteral("Could not connect to 127.0.0.1:%1. Make sure the device is on and on the same network.")
                .arg(stall.port()));
        // The failure must leave the session neither connecting nor connected.
        QVERIFY(!session.isConnecting());
        QVERIFY(!session.isConnected());
        const QStringList log = session.diagnostics();
        QCOMPARE(log.size(), 2);
        QVERIFY(log[1].endsWith(QStringLiteral(" Connection failed: no TLS connection within 10 s")));
    }

    // Disconnecting while the handshake waits ends the connect at once.
    void disconnectEndsAPendingConnect()
    {
        CastHandshakeStall stall;
        QVERIFY(stall.listen());
        FakeClock clock;
        CastSession session(clock);
        StartedTask<void> task(session.connect({"TV", "127.0.0.1", stall.port()}));
        QTRY_COMPARE(stall.accepted(), 1);
        // The disconnect itself succeeds, while the connect it interrupts ends with a
        // CastException, so a caller waiting on the connect does not take it for a connection.
        QVERIFY(runTask(session.disconnect()).ok());
        QTRY_VERIFY(task.finished());
        QVERIFY_THROWS_EXCEPTION(CastException, task.result().rethrow());
        QVERIFY(!session.isConnecting());
    }

    // The second row addresses the PING to an application's transport id, so a PONG with a
    // hard-coded "sender-0" as its source would fail.
    void heartbeatAndPong_data()
    {
        QTest::addColumn<QString>("pingFrom");
        QTest::addColumn<QString>("pingTo");
        QTest::addRow("platform") << "receiver-0"
                                  << "sender-0";
        QTest::addRow("transport id") << "receiver-0"
                                      << "web-7";
    }

    void heartbeatAndPong()
    {
        QFETCH(QString, pingFrom);
        QFETCH(QString, pingTo);
        auto rig = connected();
        QVERIFY(rig);
        rig->receiver.send(pingFrom, pingTo, cast_ns::kHeartbeat, "{\"type\":\"PING\"}");
        QTRY_COMPARE(rig->receiver.receivedOn(cast_ns::kHeartbeat).size(), 1);
        const CastMessage pong = rig->receiver.receivedOn(cast_ns::kHeartbeat).first();
        QCOMPARE(pong.payload, QStringLiteral("{\"type\":\"PONG\"}"));
        // The PONG swaps the two ids of the PING: receiver-0 to web-7 is answered by web-7 to
        // receiver-0.
        QCOMPARE(pong.sourceId, pingTo);
        QCOMPARE(pong.destinationId, pingFrom);

        // Pings every 5 s, also to the application once one runs.
        rig->receiver.clearReceived();
        rig->clock.advance(Millis(4999));
        // Set after 4999 ms of the 5000 ms interval, so the heartbeat has to look up the transport
        // id when it fires and not when the timer was started.
        rig->session.m_transportId = QStringLiteral("web-7");
        rig->clock.advance(Millis(1));
        QTRY_COMPARE(rig->receiver.receivedOn(cast_ns::kHeartbeat).size(), 2);
        QCOMPARE(rig->receiver.receivedOn(cast_ns::kHeartbeat)[1].destinationId, QStringLiteral("web-7"));
        QCOMPARE(rig->receiver.receivedOn(cast_ns::kHeartbeat)[0].payload, QStringLiteral("{\"type\":\"PING\"}"));
    }

    // "sent" is the full expected sequence without heartbeats, and "result" is the transport id
    // the launch returns, empty when it ends without an application.
    void forceLaunch_data()
    {
        QTest::addColumn<int>("running"); // 0 none, 1 with session id, 2 without
        QTest::addColumn<bool>("answerStatus");
        QTest::addColumn<bool>("answerLaunch");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QList<Sent>>("sent");
        QTest::addColumn<QString>("result");

        const Sent getStatus {"GET_STATUS", "receiver-0", "receiver"};
        const Sent launch {"LAUNCH", "receiver-0", "receiver"};
        QTest::addRow("running with session id")
            << 1 << true << true << false
            << QList<Sent> {getStatus, {"CONNECT", "web-old", "connection"}, {"STOP", "web-old", "media"},
                   {"STOP", "receiver-0", "receiver"}, launch}
            << "web-7";
        // Without a session id there is nothing to name in a STOP to receiver-0, so just the media
        // STOP goes to the old application.
        QTest::addRow("running without session id")
            << 2 << true << true << false
            << QList<Sent> {getStatus, {"CONNECT", "web-old", "connection"}, {"STOP", "web-old", "media"}, launch}
            << "web-7";
        QTest::addRow("nothing running") << 0 << true << true << false << QList<Sent> {getStatus, launch} << "web-7";
        // An application is running, but the session never learns of it, so it goes on to LAUNCH
        // without stopping anything.
        QTest::addRow("no status answer") << 1 << false << true << false << QList<Sent> {getStatus, launch} << "web-7";
        QTest::addRow("launch time-out") << 0 << true << false << false << QList<Sent> {getStatus, launch} << "";
        // A transport id that is a number instead of a string is not accepted; the launch then
        // times out as if no answer had come.
        QTest::addRow("numeric transport id") << 0 << true << true << true << QList<Sent> {getStatus, launch} << "";
    }

    void forceLaunch()
    {
        QFETCH(int, running);
        QFETCH(bool, answerStatus);
        QFETCH(bool, answerLaunch);
        QFETCH(bool, numeric);
        QFETCH(QList<Sent>, sent);
        QFETCH(QString, result);

        auto rig = connected();
        QVERIFY(rig);
        auto &receiver = rig->receiver;
        receiver.options().answerGetStatus = answerStatus;
        receiver.options().answerLaunch = answerLaunch;
        receiver.options().numericTransportId = numeric;
        if (running)
            receiver.setRunningApp(CastReceiverStandIn::RunningApp {
                "web-old", running == 1 ? std::optional<QString>("session-old") : std::nullopt});
        QTRY_COMPARE(receiver.received().size(), 1); // CONNECT
        receiver.clearReceived();

        StartedTask<std::optional<CastSession::ReceiverApp>> task(rig->session._forceLaunchReceiver());
        // Looks at the last message on the receiver namespace, which is where GET_STATUS, the
        // session STOP and LAUNCH all go.
        auto launched = [&] {
            return !receiver.receivedOn(cast_ns::kReceiver).isEmpty()
                && receiver.receivedOn(cast_ns::kReceiver).last().payloadType() == "LAUNCH";
        };
        QTRY_VERIFY(!receiver.received().isEmpty());
        if (running && answerStatus) {
            // Everything but the LAUNCH must be out before the clock moves. With a session id that
            // is 5 - 1 = 4 messages; then the pause lasts 449 + 1 = 450 ms.
            QTRY_COMPARE(sentBy(receiver).size(), sent.size() - 1);
            rig->clock.advance(Millis(449));
            QTest::qWait(50);
            QVERIFY(!launched());
            rig->clock.advance(Millis(1));
        } else {
            // With no application reported, the LAUNCH is still held back until the clock moves,
            // and 900 ms are enough to release it.
            QTest::qWait(50);
            QVERIFY(!launched());
            rig->clock.advance(Millis(900));
        }
        QTRY_VERIFY(launched());
        // Request ids count up from 1 and CONNECT takes none. With a session id: GET_STATUS 1,
        // media STOP 2, receiver STOP 3, LAUNCH 4. Without one the LAUNCH gets 3, and with no
        // application to stop it gets 2.
        QCOMPARE(receiver.receivedOn(cast_ns::kReceiver).last().payload,
            QStringLiteral("{\"type\":\"LAUNCH\",\"appId\":\"CC1AD845\",\"requestId\":%1}")
                .arg(running && answerStatus ? (running == 1 ? 4 : 3) : 2));
        // Rows without a result must stay pending until the clock passes the launch limit; 10000
        // ms are enough for that.
        if (result.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(!task.finished());
            rig->clock.advance(Millis(10000));
        }
        QTRY_VERIFY(task.finished());
        QVERIFY(task.result().ok());
        // The task's value is itself an optional. The dereference takes off the outer one, leaving
        // the application or nothing.
        const auto &app = *task.result().value;
        QCOMPARE(app ? app->transportId : QString(), result);
        QCOMPARE(sentBy(receiver), sent);
        QCOMPARE(
            anyLineContains(rig->session.diagnostics(), "LAUNCH timeout - no receiver app received"), result.isEmpty());
        if (running == 1 && answerStatus) {
            // Index 1 because this list covers the receiver namespace alone: GET_STATUS, STOP,
            // LAUNCH. The CONNECT and the media STOP in between went out on other namespaces.
            QCOMPARE(receiver.receivedOn(cast_ns::kReceiver)[1].payload,
                QStringLiteral("{\"type\":\"STOP\",\"requestId\":3,\"sessionId\":\"session-old\"}"));
            QVERIFY(anyLineContains(rig->session.diagnostics(), "STOP existing receiver app session=session-old"));
        }
        if (running == 2 && answerStatus)
            QVERIFY(anyLineContains(rig->session.diagnostics(), "STOP existing receiver app session=null"));
    }

    // The request id of 1 also shows that connecting uses up no id.
    void volumeAndMediaReady()
    {
        auto rig = connected();
        QVERIFY(rig);
        rig->session._setReceiverVolume();
        QTRY_COMPARE(rig->receiver.receivedOn(cast_ns::kReceiver).size(), 1);
        QCOMPARE(rig->receiver.receivedOn(cast_ns::kReceiver)[0].payload,
            QStringLiteral("{\"type\":\"SET_VOLUME\",\"requestId\":1,\"volume\":{\"level\":0.75,\"muted\":false}}"));

        StartedTask<bool> ready(rig->session._waitForMediaReady("web-7"));
        // Two messages that must not end the wait: a MEDIA_STATUS from another application, and a
        // different message type from the right one. The flush makes sure both were handled before
        // the task is checked.
        rig->receiver.send("web-8", "sender-0", cast_ns::kMedia, "{\"type\":\"MEDIA_STATUS\",\"status\":[]}");
        rig->receiver.send("web-7", "sender-0", cast_ns::kMedia, "{\"type\":\"LOAD_FAILED\"}");
        flush(*rig);
        QVERIFY(!ready.finished());
        // An empty status list is enough; the sender and the message type decide, not the content.
        rig->receiver.send("web-7", "sender-0", cast_ns::kMedia, "{\"type\":\"MEDIA_STATUS\",\"status\":[]}");
        QTRY_VERIFY(ready.finished());
        QCOMPARE(*ready.result().value, true);

        StartedTask<bool> late(rig->session._waitForMediaReady("web-7"));
        // Running out of time gives false as an ordinary result, not an exception.
        rig->clock.advance(Millis(5000));
        QTRY_VERIFY(late.finished());
        QCOMPARE(*late.result().value, false);
    }

    // Each row sends one message to a watched cast. "ended" is the expected number of end
    // callbacks and "error" the expected error text; a row with neither must leave the cast
    // running.
    void statusWatch_data()
    {
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("ended");
        QTest::addColumn<QString>("error");

        const QString r = cast_ns::kReceiver;
        const QString m = cast_ns::kMedia;
        QTest::addRow("receiver without the app")
            << r
            << QByteArray("{\"type\":\"RECEIVER_STATUS\",\"status\":{\"applications\":[{\"transportId\":\"other\"}]}}")
            << 1 << "";
        // A status object without an application list counts as the application being gone,
        // whereas in the row further down a status that is not an object is ignored.
        QTest::addRow("receiver with no list")
            << r << QByteArray("{\"type\":\"RECEIVER_STATUS\",\"status\":{\"volume\":{}}}") << 1 << "";
        QTest::addRow("receiver with the app")
            << r
            << QByteArray("{\"type\":\"RECEIVER_STATUS\",\"status\":{\"applications\":[{\"transportId\":\"web-7\"}]}}")
            << 0 << "";
        QTest::addRow("receiver status not an object")
            << r << QByteArray("{\"type\":\"RECEIVER_STATUS\",\"status\":[]}") << 0 << "";
        QTest::addRow("finished") << m
                                  << QByteArray("{\"type\":\"MEDIA_STATUS\",\"status\":[{\"playerState\":\"IDLE\","
                                                "\"idleReason\":\"FINISHED\"}]}")
                                  << 1 << "";
        QTest::addRow("error") << m
                               << QByteArray("{\"type\":\"MEDIA_STATUS\",\"status\":[{\"playerState\":\"IDLE\","
                                             "\"idleReason\":\"ERROR\"}]}")
                               << 0 << CastSession::_describeIdleReason("ERROR");
        // The same IDLE and ERROR as the row above, but an extended status of LOADING means the
        // media is still on its way, so no error is reported.
        QTest::addRow("still loading") << m
                                       << QByteArray("{\"type\":\"MEDIA_STATUS\",\"status\":[{\"playerState\":\"IDLE\","
                                                     "\"idleReason\":\"ERROR\",\"extendedStatus\":{\"playerState\":"
                                                     "\"LOADING\"}}]}")
                                       << 0 << "";
        QTest::addRow("playing") << m
                                 << QByteArray("{\"type\":\"MEDIA_STATUS\",\"status\":[{\"playerState\":\"PLAYING\"}]}")
                                 << 0 << "";
        QTest::addRow("empty list") << m << QByteArray("{\"type\":\"MEDIA_STATUS\",\"status\":[]}") << 1 << "";
        QTest::addRow("not json") << m << QByteArray("MEDIA_STATUS") << 0 << "";
    }

    void statusWatch()
    {
        QFETCH(QString, ns);
        QFETCH(QByteArray, payload);
        QFETCH(int, ended);
        QFETCH(QString, error);
        auto rig = connected();
        QVERIFY(rig);
        // Puts the session into the state of a running cast by hand, so the watch can be tested
        // without a launch and a load.
        rig->session.m_mediaLoaded = true;
        rig->session.m_transportId = QStringLiteral("web-7");
        rig->session._startCastStatusWatch("web-7");
        rig->receiver.send("web-7", "sender-0", ns, payload);
        flush(*rig);
        QCOMPARE(rig->ended, ended);
        QCOMPARE(rig->errors, error.isEmpty() ? QStringList() : QStringList {error});
        // An end and an error both finish the cast, and either must clear the loaded flag and the
        // transport id.
        const bool over = ended || !error.isEmpty();
        QCOMPARE(rig->session.mediaLoaded(), !over);
        QCOMPARE(rig->session.transportId().has_value(), !over);
        // Ending twice calls nothing more.
        rig->receiver.send("web-7", "sender-0", cast_ns::kMedia, "{\"type\":\"MEDIA_STATUS\",\"status\":[]}");
        flush(*rig);
        QCOMPARE(rig->ended + rig->errors.size(), 1);
    }

    void idleReasons()
    {
        QCOMPARE(CastSession::_describeIdleReason("CANCELLED"), QStringLiteral("Cast playback was cancelled."));
        QCOMPARE(CastSession::_describeIdleReason("FINISHED"), QStringLiteral("Cast playback finished."));
        // INTERRUPTED has no sentence of its own here; the text carries the raw reason in
        // brackets.
        QCOMPARE(
            CastSession::_describeIdleReason("INTERRUPTED"), QStringLiteral("Cast playback stopped (INTERRUPTED)."));
    }

    void stopSendsMediaStopOnlyWithTransport_data()
    {
        QTest::addColumn<bool>("withTransport");
        QTest::addRow("with transport id") << true;
        QTest::addRow("without") << false;
    }

    void stopSendsMediaStopOnlyWithTransport()
    {
        QFETCH(bool, withTransport);
        auto rig = connected();
        QVERIFY(rig);
        rig->session.m_mediaLoaded = true;
        if (withTransport)
            rig->session.m_transportId = QStringLiteral("web-7");
        QVERIFY(runTask(rig->session.stop()).ok());
        flush(*rig);
        // The record still holds the CONNECT from connected(), so 1 means that stop sent nothing
        // and 2 means it added the media STOP.
        QCOMPARE(sentBy(rig->receiver).size(), withTransport ? 2 : 1);
        if (withTransport)
            QCOMPARE(sentBy(rig->receiver).last(), (Sent {"STOP", "web-7", "media"}));
        QVERIFY(!rig->session.mediaLoaded());
        // A stop asked for by the caller is not announced through the end callback, and it leaves
        // the connection open for another cast.
        QCOMPARE(rig->ended, 0);
        QVERIFY(rig->errors.isEmpty());
        QVERIFY(rig->session.isConnected());
    }

    void peerCloseEndsOnlyALoadedCast_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addRow("before a load") << false;
        QTest::addRow("during a cast") << true;
    }

    // Losing the connection is logged either way, but the end callback runs only when media was
    // loaded. Even then it is reported as an end, not as an error.
    void peerCloseEndsOnlyALoadedCast()
    {
        QFETCH(bool, loaded);
        auto rig = connected();
        QVERIFY(rig);
        rig->session.m_mediaLoaded = loaded;
        rig->receiver.dropClient();
        QTRY_VERIFY(anyLineContains(rig->session.diagnostics(), "Socket closed"));
        QCOMPARE(rig->ended, loaded ? 1 : 0);
        QVERIFY(rig->errors.isEmpty());
    }

    // A closed socket's heartbeat logs a send error every 5 s; the log keeps its last 500 lines.
    void diagnosticsAreBounded()
    {
        auto rig = connected();
        QVERIFY(rig);
        rig->receiver.dropClient();
        QTRY_VERIFY(!rig->session.isConnected());
        // 600 heartbeat intervals give more lines than the log holds, so the oldest must have been
        // pushed out. The missing "Connected OK" shows that lines are dropped from the front, and
        // the last line shows that new ones are still added.
        for (int i = 0; i < 600; ++i)
            rig->clock.advance(Millis(5000));
        const QStringList log = rig->session.diagnostics();
        QCOMPARE(log.size(), CastSession::kDiagnosticsLines);
        QVERIFY(log.last().contains(" Send error: "));
        QVERIFY(!anyLineContains(log, "Connected OK"));
    }

    void oversizedFrameClosesTheConnection()
    {
        auto rig = connected();
        QVERIFY(rig);
        // A frame starts with its length as four big-endian bytes: 00 01 00 01 is 65537, one more
        // than 65536. Just 64 bytes follow, so the session has to refuse the frame on its length
        // alone; waiting for the rest would keep the connection open and fail the test.
        rig->receiver.sendRaw(QByteArray::fromHex("00010001") + QByteArray(64, 'x'));
        QTRY_VERIFY(!rig->session.isConnected());
        QVERIFY(anyLineContains(rig->session.diagnostics(), "Socket closed"));
    }

    void diagnosticsAreScrubbed()
    {
        FakeClock clock;
        CastSession session(clock);
        session._log("LOAD http://provider.example:8080/live/alice/s3cretpass/1234.ts");
        // The line must still be logged, so dropping it whole would not pass; what has to be
        // missing is the password segment of the URL path.
        QCOMPARE(session.diagnostics().size(), 1);
        QVERIFY2(!session.diagnostics()[0].contains("s3cretpass"), qPrintable(session.diagnostics()[0]));
    }

    void disconnectCloses()
    {
        auto rig = connected();
        QVERIFY(rig);
        QVERIFY(runTask(rig->session.disconnect()).ok());
        QVERIFY(!rig->session.isConnected());
        QVERIFY(!rig->session.diagnostics().isEmpty());
        // No timer may outlive the disconnect, the heartbeat's included, or it would go on firing
        // for a closed session.
        QCOMPARE(rig->clock.pendingTimers(), 0);
        // Disconnecting a session that is already closed succeeds too.
        QVERIFY(runTask(rig->session.disconnect()).ok());
    }
};

} // namespace orvanel

// Supplies a main with a QCoreApplication, whose event loop the sockets and the QTRY_ waits need,
// without a GUI. The moc include has to follow because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(orvanel::CastSessionTest)
#include "tst_session_channel.moc"
