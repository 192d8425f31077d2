#include "core/cast/cast_notifier.h"
#include "core/cast/cast_session.h"

#include "cast_receiver_stand_in.h"
#include "log_capture.h"
#include "started_task.h"

#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel::testing;

namespace orvanel {

namespace {

template<typename T> void drive(FakeClock &clock, const StartedTask<T> &task)
{
    QElapsedTimer timer;
    timer.start();
    while (!task.finished() && timer.elapsed() < 20000) {
        clock.advance(Millis(250));
        QTest::qWait(10);
    }
}

class DiscoveryError : public AppException {
public:
    using AppException::AppException;
};

} // namespace

class CastNotifierTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    SelfSignedIdentity m_identity;

    struct Rig {
        FakeClock clock;
        CastReceiverStandIn receiver;
        // What the next discovery answers; none: it fails.
        std::optional<QList<CastDevice>> found;
        // The FFmpeg the sessions run; none anywhere when empty.
        QString ffmpeg;
        std::unique_ptr<CastNotifier> notifier;
        QList<CastState> states;
        // Every session the notifier made, in order.
        QList<QPointer<CastSession>> sessions;

        CastDevice device() const { return {"Salon", "127.0.0.1", receiver.port()}; }

        void run(QCoro::Task<> task)
        {
            StartedTask<void> started(std::move(task));
            drive(clock, started);
        }
    };

    // An FFmpeg stand-in that serves a one-segment playlist and ignores the termination
    // signal: the relay exits only when killed, after its grace period on the rig's clock.
    QString stubbornFfmpeg()
    {
        const QString ffmpeg = m_dir.filePath(QStringLiteral("stubborn-ffmpeg.sh"));
        QFile script(ffmpeg);
        if (!script.open(QIODevice::WriteOnly))
            return {};
        script.write("#!/bin/sh\ntrap '' TERM\nfor last; do :; done\ndir=$(dirname \"$last\")\n"
                     "printf 'x' > \"$dir/seg0.ts\"\n"
                     "printf '#EXTM3U\\n#EXT-X-TARGETDURATION:2\\n#EXTINF:2.0,\\nseg0.ts\\n' > \"$dir/index.m3u8\"\n"
                     "exec sleep 30\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        return ffmpeg;
    }

    std::unique_ptr<Rig> rig()
    {
        auto r = std::make_unique<Rig>();
        if (!r->receiver.listen(m_identity))
            return nullptr;
        CastNotifier::Services services;
        services.discoverDevices = [raw = r.get()]() -> QCoro::Task<QList<CastDevice>> {
            if (!raw->found)
                throw DiscoveryError(
                    QStringLiteral("Network discovery failed. Check your firewall and network connection."));
            co_return *raw->found;
        };
        services.makeSession = [raw = r.get()] {
            auto session = std::make_unique<CastSession>(raw->clock);
            CastTranscodeSettings settings;
            settings.clock = &raw->clock;
            const QString ffmpeg = raw->ffmpeg.isEmpty() ? QStringLiteral("/nonexistent/ffmpeg") : raw->ffmpeg;
            settings.environment = [ffmpeg](const char *) { return ffmpeg; };
            settings.interfaceAddresses = [] {
                return QList<QHostAddress> {QHostAddress::LocalHost, QHostAddress("10.0.0.5")};
            };
            // No FFmpeg anywhere: an empty list would search the PATH.
            settings.searchPaths = QStringList {QStringLiteral("/nonexistent")};
            settings.applicationDir = QStringLiteral("/nonexistent");
            session->setTranscodeSettings(settings);
            raw->sessions.append(session.get());
            return session;
        };
        services.skipStep = [] { return std::chrono::seconds(30); };
        r->notifier = std::make_unique<CastNotifier>(std::move(services));
        QObject::connect(r->notifier.get(), &CastNotifier::changed, r->notifier.get(),
            [raw = r.get()] { raw->states.append(raw->notifier->state()); });
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        m_identity = makeSelfSignedIdentity(m_dir.path(), &error);
        QVERIFY2(m_identity.isValid(), qPrintable(error));
    }

    void copyWith()
    {
        CastState state;
        state.error = QStringLiteral("boom");
        state.connectedDevice = CastDevice {"TV", "10.0.0.2", 8009};
        state.diagnostics = QStringList {"line"};
        const CastState next = state.copyWith({.casting = true});
        QVERIFY(next.casting);
        QVERIFY(!next.error);
        QCOMPARE(next.connectedDevice, state.connectedDevice);
        QCOMPARE(next.diagnostics, state.diagnostics);
        const CastState cleared
            = state.copyWith({.connectedDevice = CastDevice {"X", "1.1.1.1", 1}, .clearDevice = true});
        QVERIFY(!cleared.connectedDevice);
        QVERIFY(!cleared.isActive());
        QVERIFY(state.isActive());
    }

    // A failed discovery keeps the devices found before; the error is the failure's text form.
    void discoverKeepsDevicesOnFailure()
    {
        auto r = rig();
        QVERIFY(r);
        r->found = QList<CastDevice> {{"A", "10.0.0.1", 8009}, {"B", "10.0.0.2", 8009}};
        r->run(r->notifier->discover());
        QCOMPARE(r->states.size(), 2);
        QVERIFY(r->states[0].discovering);
        QVERIFY(!r->states[1].discovering);
        QCOMPARE(r->notifier->state().devices.size(), 2);

        r->found.reset();
        r->run(r->notifier->discover());
        QCOMPARE(r->notifier->state().devices.size(), 2);
        QVERIFY(!r->notifier->state().discovering);
        QCOMPARE(r->notifier->state().error.value_or(""),
            QStringLiteral("Exception: Network discovery failed. Check your firewall and network connection."));

        // The next successful discovery clears the error.
        r->found = QList<CastDevice> {};
        r->run(r->notifier->discover());
        QVERIFY(!r->notifier->state().error);
        QVERIFY(r->notifier->state().devices.isEmpty());
    }

    // Cast, the receiver finishing, a stop and a disconnect.
    void castLifecycle()
    {
        auto r = rig();
        QVERIFY(r);
        r->run(r->notifier->connectAndCast(r->device(), "http://h/movie/1.mp4", "Up", std::nullopt));
        CastState s = r->notifier->state();
        QVERIFY2(s.casting, qPrintable(s.error.value_or("")));
        QVERIFY(s.castPlaying);
        QVERIFY(!s.connecting);
        QCOMPARE(s.connectedDevice, r->device());
        QVERIFY(!s.diagnostics.isEmpty());
        QVERIFY(r->states.first().connecting);
        QTRY_VERIFY(std::any_of(r->receiver.received().begin(), r->receiver.received().end(),
            [](const CastMessage &m) { return m.payloadType() == QLatin1String("PLAY"); }));
        // The receiver told the joining sender its media status before the LOAD, as receivers
        // do, so the sender did not wait for one.
        const QStringList lines = r->receiver.log();
        const auto first = [&lines](const QString &text) {
            return std::find_if(lines.begin(), lines.end(), [&text](const QString &l) { return l.contains(text); })
                - lines.begin();
        };
        QVERIFY2(first(R"("type":"MEDIA_STATUS")") < first(R"("type":"LOAD")"), qPrintable(lines.join('\n')));

        // The receiver ends the media: no local resume, castPlaying untouched, device kept.
        r->receiver.endMedia("FINISHED");
        QTRY_VERIFY(!r->notifier->state().casting);
        s = r->notifier->state();
        QVERIFY(!s.resumeLocalPlayback);
        QVERIFY(s.castPlaying);
        QVERIFY(!s.error);
        QVERIFY(s.isActive());

        r->run(r->notifier->stopCasting());
        s = r->notifier->state();
        QVERIFY(s.resumeLocalPlayback);
        QVERIFY(!s.castPlaying);
        QVERIFY(r->notifier->isActive());

        r->run(r->notifier->disconnect());
        s = r->notifier->state();
        QVERIFY(!s.connectedDevice);
        QVERIFY(!s.resumeLocalPlayback);
        QVERIFY(!r->notifier->isActive());
    }

    // A receiver error during playback, then a failed connection: the device stays, local
    // playback resumes, the error reaches the viewer.
    void failures()
    {
        auto r = rig();
        QVERIFY(r);
        r->run(r->notifier->connectAndCast(r->device(), "http://h/movie/1.mp4", "Up", std::nullopt));
        QVERIFY(r->notifier->state().casting);
        r->receiver.endMedia("ERROR");
        QTRY_VERIFY(!r->notifier->state().casting);
        QCOMPARE(r->notifier->state().error.value_or(""), CastSession::_describeIdleReason("ERROR"));
        QVERIFY(r->notifier->state().resumeLocalPlayback);

        const int closedPort = 1;
        r->run(r->notifier->connectAndCastManual("127.0.0.1", closedPort, "http://h/movie/1.mp4", "Up", std::nullopt));
        const CastState s = r->notifier->state();
        QVERIFY(!s.casting);
        QVERIFY(!s.connecting);
        QVERIFY(s.resumeLocalPlayback);
        QCOMPARE(s.connectedDevice, r->device());
        QCOMPARE(s.error.value_or(""),
            QStringLiteral("Could not connect to 127.0.0.1:1. Make sure the device is on and on the same network."));
        QVERIFY(s.diagnostics.join('\n').contains("Connection failed"));
    }

    // A cast started while an older one still connects wins: the older one's late end, failed
    // here, never reaches the state, and the newer one plays.
    void staleConnectLeavesTheNewerCastAlone()
    {
        auto r = rig();
        QVERIFY(r);
        CastHandshakeStall stall;
        QVERIFY(stall.listen());
        const CastDevice hanging {"Hangs", "127.0.0.1", stall.port()};
        StartedTask<void> older(r->notifier->connectAndCast(hanging, "http://h/movie/1.mp4", "Up", std::nullopt));
        QTRY_COMPARE(stall.accepted(), 1);
        QVERIFY(r->notifier->state().connecting);

        const qsizetype newerFrom = r->states.size();
        r->run(r->notifier->connectAndCast(r->device(), "http://h/movie/2.mp4", "Up", std::nullopt));
        // The older connect ends by now, at the latest after its 10 s.
        for (int i = 0; i < 60 && !older.finished(); ++i) {
            r->clock.advance(Millis(250));
            QTest::qWait(10);
        }
        QVERIFY(older.finished());
        QTest::qWait(50);
        const CastState s = r->notifier->state();
        QVERIFY2(s.casting, qPrintable(s.error.value_or("")));
        QCOMPARE(s.connectedDevice, r->device());
        for (qsizetype i = newerFrom; i < r->states.size(); ++i) {
            QVERIFY2(!r->states[i].error, qPrintable(r->states[i].error.value_or(QString())));
            // connecting stays on until the newer cast plays.
            QVERIFY(r->states[i].connecting || r->states[i].casting);
        }
    }

    // A newer cast is the current one while the older session closes (here waiting for its audio
    // relay, which ignores the termination signal, to exit): the older cast failing meanwhile
    // writes nothing over the newer one's "connecting".
    void olderCastFailingWhileItsSessionClosesLeavesTheNewerAlone()
    {
        auto r = rig();
        QVERIFY(r);
        r->ffmpeg = stubbornFfmpeg();
        QVERIFY(!r->ffmpeg.isEmpty());
        auto &receiver = r->receiver;
        receiver.options().answerLoads = false;

        StartedTask<void> older(r->notifier->connectAndCast(r->device(), "http://h/movie/1.mp4", "Up", std::nullopt));
        // The older cast waits for the receiver's answer to its first LOAD, the relayed stream.
        const auto loads = [&receiver] {
            int n = 0;
            for (const CastMessage &m : receiver.receivedOn(cast_ns::kMedia))
                n += m.payloadType() == QLatin1String("LOAD");
            return n;
        };
        for (int i = 0; i < 400 && loads() == 0; ++i) {
            r->clock.advance(Millis(50));
            QTest::qWait(10);
        }
        QCOMPARE(loads(), 1);
        QVERIFY(r->notifier->state().connecting);

        const qsizetype newerFrom = r->states.size();
        StartedTask<void> newer(r->notifier->connectAndCast(r->device(), "http://h/movie/2.mp4", "Up", std::nullopt));
        // The receiver now turns down every LOAD, the pending one too: the older cast fails
        // while the relay still runs.
        receiver.options().failingContentTypes = QStringList {"application/x-mpegURL", "video/mp4"};
        receiver.options().answerLoads = true;
        receiver.send("web-7", "sender-0", cast_ns::kMedia, R"({"type":"LOAD_FAILED"})");
        QTRY_VERIFY(older.finished());
        QTest::qWait(50);
        QVERIFY(!newer.finished());
        for (qsizetype i = newerFrom; i < r->states.size(); ++i)
            QVERIFY2(!r->states[i].error, qPrintable(r->states[i].error.value_or(QString())));
        QVERIFY(r->notifier->state().connecting);

        // The relay is killed after its grace period; the newer cast goes on and plays.
        receiver.options().failingContentTypes.clear();
        drive(r->clock, newer);
        QVERIFY(newer.finished());
        const CastState s = r->notifier->state();
        QVERIFY2(s.casting, qPrintable(s.error.value_or("")));
        for (qsizetype i = newerFrom; i < r->states.size(); ++i)
            QVERIFY2(!r->states[i].error, qPrintable(r->states[i].error.value_or(QString())));
    }

    // Three quick casts to one receiver. A cast connects only once every session of the earlier
    // ones has closed: here the first one's, still waiting for its audio relay to exit when the
    // third comes, or the second one's, closed by the third in the middle of its load. A closed
    // session says nothing more (no LOAD walks on down its ladder), and the third plays.
    void threeQuickCasts_data()
    {
        QTest::addColumn<bool>("relay");
        QTest::addColumn<bool>("secondLoads");
        QTest::newRow("the third comes while the first one's session closes") << true << false;
        QTest::newRow("the third comes while the second one loads") << false << true;
    }

    void threeQuickCasts()
    {
        QFETCH(bool, relay);
        QFETCH(bool, secondLoads);
        LogCapture log({QByteArrayLiteral("CastSession")});
        auto r = rig();
        QVERIFY(r);
        if (relay) {
            r->ffmpeg = stubbornFfmpeg();
            QVERIFY(!r->ffmpeg.isEmpty());
        }
        auto &receiver = r->receiver;
        // Whenever the receiver takes a connection: how many other sessions are still open (a
        // closing one keeps its socket to the end).
        QList<int> othersAtConnect;
        QObject::connect(&receiver, &CastReceiverStandIn::clientConnected, &receiver, [&] {
            int others = 0;
            for (const QPointer<CastSession> &session : std::as_const(r->sessions)) {
                if (session && session != r->sessions.last() && session->isConnected())
                    ++others;
            }
            othersAtConnect.append(others);
        });
        const auto loadTitles = [&receiver] {
            QStringList titles;
            for (const CastMessage &m : receiver.receivedOn(cast_ns::kMedia)) {
                if (m.payloadType() == QLatin1String("LOAD"))
                    titles.append(m.payload.section(QStringLiteral("\"title\":\""), 1).section(u'"', 0, 0));
            }
            return titles;
        };

        r->run(r->notifier->connectAndCast(r->device(), "http://h/movie/1.mp4", "First", std::nullopt));
        QVERIFY2(r->notifier->state().casting, qPrintable(r->notifier->state().error.value_or("")));

        receiver.options().answerLoads = !secondLoads;
        StartedTask<void> second(
            r->notifier->connectAndCast(r->device(), "http://h/movie/2.mp4", "Second", std::nullopt));
        if (secondLoads) {
            for (int i = 0; i < 400 && !loadTitles().contains("Second"); ++i) {
                r->clock.advance(Millis(50));
                QTest::qWait(10);
            }
            QVERIFY2(loadTitles().contains("Second"), qPrintable(loadTitles().join(", ")));
            receiver.options().answerLoads = true;
        }
        StartedTask<void> third(
            r->notifier->connectAndCast(r->device(), "http://h/movie/3.mp4", "Third", std::nullopt));
        // With the clock still, a closing relay cannot exit: nothing may connect meanwhile.
        QTest::qWait(300);
        drive(r->clock, third);
        drive(r->clock, second);
        QVERIFY(third.finished());
        QVERIFY(second.finished());
        // The second cast's ladder would have gone on for 15 s a rung.
        for (int i = 0; i < 160; ++i) {
            r->clock.advance(Millis(250));
            QTest::qWait(5);
        }

        QCOMPARE(othersAtConnect, QList<int>(othersAtConnect.size(), 0));
        QCOMPARE(log.count(QStringLiteral("Send error")), 0);
        const CastState s = r->notifier->state();
        QVERIFY2(s.casting, qPrintable(s.error.value_or("")));
        QCOMPARE(s.connectedDevice, r->device());
        const QStringList titles = loadTitles();
        QVERIFY(!titles.isEmpty());
        QCOMPARE(titles.last(), QStringLiteral("Third"));
        // Nothing stopped the third one's media after its LOAD.
        const QList<CastMessage> media = receiver.receivedOn(cast_ns::kMedia);
        const auto lastLoad = std::find_if(media.rbegin(), media.rend(),
            [](const CastMessage &m) { return m.payloadType() == QLatin1String("LOAD"); });
        QVERIFY(std::none_of(
            media.rbegin(), lastLoad, [](const CastMessage &m) { return m.payloadType() == QLatin1String("STOP"); }));
    }

    // The application going: the receiver connection closes at once in every state of a cast,
    // nothing is published any more (no listener hears of the late outcome), and the operations
    // still running end without touching the state.
    void shutdown_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("handshake pending") << "handshake";
        QTest::newRow("load unanswered") << "load";
        QTest::newRow("casting") << "casting";
    }

    void shutdown()
    {
        QFETCH(QString, stage);
        auto r = rig();
        QVERIFY(r);
        CastHandshakeStall stall;
        QVERIFY(stall.listen());
        const CastDevice device = stage == "handshake" ? CastDevice {"Hangs", "127.0.0.1", stall.port()} : r->device();
        r->receiver.options().answerLoads = stage != "load";
        StartedTask<void> cast(r->notifier->connectAndCast(device, "http://h/movie/1.mp4", "Up", std::nullopt));
        if (stage == "handshake") {
            QTRY_COMPARE(stall.accepted(), 1);
        } else {
            for (int i = 0; i < 200 && !r->receiver.receivedOn(cast_ns::kMedia).size(); ++i) {
                r->clock.advance(Millis(100));
                QTest::qWait(10);
            }
            QVERIFY(!r->receiver.receivedOn(cast_ns::kMedia).isEmpty());
        }
        if (stage == "casting")
            drive(r->clock, cast);
        QCOMPARE(r->notifier->state().casting, stage == "casting");
        QCOMPARE(r->notifier->state().connecting, stage != "casting");

        const CastState before = r->notifier->state();
        const qsizetype published = r->states.size();
        r->notifier->shutdown();
        QVERIFY(r->notifier->isShutDown());
        // What still runs ends inside the shutdown, without a word: after the application's
        // teardown no event loop or timer turns again to end it.
        QVERIFY(cast.finished());
        if (stage != "handshake")
            QTRY_VERIFY(r->receiver.log().contains("sender gone"));
        // So do the operations asked for afterwards.
        r->run(r->notifier->disconnect());
        r->run(r->notifier->stopCasting());
        r->run(r->notifier->connectAndCast(r->device(), "http://h/movie/2.mp4", "Up", std::nullopt));
        QTest::qWait(50);
        QCOMPARE(r->states.size(), published);
        QCOMPARE(r->notifier->state(), before);
        QVERIFY(!r->notifier->session().isConnected());
    }

    void recast()
    {
        auto r = rig();
        QVERIFY(r);
        // Without a device nothing happens.
        r->run(r->notifier->recast(Millis(5000), std::nullopt, "http://h/movie/2.mp4", "Up"));
        QVERIFY(r->states.isEmpty());

        r->run(r->notifier->connectAndCastManual("127.0.0.1", r->receiver.port(), "http://h/movie/1.mp4", "Up", {}));
        QCOMPARE(r->notifier->state().connectedDevice, (CastDevice {"127.0.0.1", "127.0.0.1", r->receiver.port()}));
        bool seenInProgress = false;
        QObject::connect(r->notifier.get(), &CastNotifier::changed, r->notifier.get(),
            [&] { seenInProgress = seenInProgress || r->notifier->recastInProgress(); });
        r->run(r->notifier->recast(Millis(5000), std::nullopt, "http://h/movie/2.mp4", "Up"));
        QVERIFY(seenInProgress);
        QVERIFY(!r->notifier->recastInProgress());
        QVERIFY(r->notifier->state().casting);
        int loads = 0;
        for (const CastMessage &m : r->receiver.receivedOn(cast_ns::kMedia))
            loads += m.payloadType() == QLatin1String("LOAD");
        QCOMPARE(loads, 2);
    }
};

} // namespace orvanel

QTEST_MAIN(orvanel::CastNotifierTest)
#include "tst_cast_notifier.moc"
