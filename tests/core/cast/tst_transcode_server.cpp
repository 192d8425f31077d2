/*
 * Tests the server that turns a live stream's audio into AAC and serves it to a cast receiver as
 * HLS, from its small static helpers up to a full run with FFmpeg. Time comes from a FakeClock
 * that each test owns, while child processes and sockets run in real time, so drive() advances
 * both together until a task ends. Most failure paths use a short shell script in place of FFmpeg,
 * written by fakeFfmpeg() and handed over through settings(). The last test feeds FFmpeg a clip
 * that initTestCase() has to generate first. All scripts, markers and clips live in one temporary
 * folder shared by the tests.
 */
#include "core/cast/cast_audio_transcode.h"
#include "core/utils/http_client.h"

#include "started_task.h"
#include "test_http_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Turns address literals into host addresses in the same order, which matters because the picker
// falls back to the first usable entry.
QList<QHostAddress> addresses(const QStringList &texts)
{
    QList<QHostAddress> out;
    for (const QString &t : texts)
        out.append(QHostAddress(t));
    return out;
}

// Steps the fake clock until the task ends (or a real-time budget runs out).
template<typename T> void drive(FakeClock &clock, const StartedTask<T> &task, Millis step, int realMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    // Running out of budget is not reported here, so callers check finished() or the result
    // themselves. Fake time outruns real time: with a 250 ms step and at least 20 ms of real
    // waiting per turn, a script that sleeps 0.3 s sees at most about 15 steps, or 3.75 s on the
    // fake clock. A step that is too large can therefore fire a server timeout before a real
    // process has done its work.
    while (!task.finished() && timer.elapsed() < realMs) {
        clock.advance(step);
        // Runs the event loop, so timers released by the advance, process output and socket events
        // are handled before the next step.
        QTest::qWait(20);
    }
}

} // namespace

class TranscodeServerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set once by initTestCase() and read by servesTheTranscode().
    QString m_clip;

    // Builds settings that keep the server off the machine's real network list and environment.
    // The clock is kept as a pointer, so a test declares its FakeClock before any task or stream
    // that uses it, and the clock is then destroyed last.
    CastTranscodeSettings settings(FakeClock &clock, const QString &ffmpegPath = {})
    {
        CastTranscodeSettings s;
        s.clock = &clock;
        s.interfaceAddresses = [] { return addresses({"127.0.0.1", "10.0.0.5"}); };
        // Answers every variable name with the same path; an empty path acts as an unset variable.
        s.environment = [ffmpegPath](const char *) { return ffmpegPath; };
        s.applicationDir = m_dir.filePath("app");
        return s;
    }

    // Writes a shell script that stands in for FFmpeg and returns its path. The file name comes
    // from a hash of the body, so different scripts sit side by side in the folder and the same
    // body simply rewrites its own file.
    QString fakeFfmpeg(const QString &body)
    {
        const QString path = m_dir.filePath(QStringLiteral("ffmpeg-%1.sh").arg(qHash(body)));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        // Closing flushes the script and releases the write handle; Linux refuses to execute a
        // file that is still open for writing.
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).mkpath("app");
        m_clip = m_dir.filePath("clip.ts");
        QProcess ffmpeg;
        // Eight seconds at 25 frames per second with a keyframe every 25 frames gives one possible
        // cut per second. That matters because the server copies the video unchanged and HLS
        // segments can only start on keyframes. The audio is mono MP2 at 44100 Hz, so the
        // transcode has to change its codec, channel count and sample rate.
        ffmpeg.start("ffmpeg",
            {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                "testsrc2=size=160x90:rate=25:duration=8", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=44100:duration=8", "-c:v", "libx264", "-preset", "ultrafast", "-g",
                "25", "-c:a", "mp2", "-ac", "1", "-f", "mpegts", m_clip});
        QVERIFY(ffmpeg.waitForFinished(30000));
        QCOMPARE(ffmpeg.exitCode(), 0);
    }

    // Pins the argument list by position. earlyExit() depends on the same layout: index 14 is the
    // source URL and index 47, the last of 48, is the playlist path.
    void argumentsAreFixed()
    {
        const QStringList args = CastAudioTranscodeServer::ffmpegArguments("http://h/s.ts?u=a b", "/tmp/f");
        QCOMPARE(args.size(), 48);
        QCOMPARE(args.mid(0, 4), (QStringList {"-hide_banner", "-loglevel", "warning", "-nostdin"}));
        QCOMPARE(args[12], QStringLiteral("-re"));
        // The space in the URL shows that it stays one argument and is neither split nor quoted.
        QCOMPARE(args.mid(13, 2), (QStringList {"-i", "http://h/s.ts?u=a b"}));
        QCOMPARE(args.mid(21, 12),
            (QStringList {"-c:v", "copy", "-c:a", "aac", "-b:a", "192k", "-ac", "2", "-ar", "48000",
                "-max_muxing_queue_size", "2048"}));
        QCOMPARE(args[42], QStringLiteral("delete_segments+omit_endlist+independent_segments+temp_file"));
        QCOMPARE(args.mid(45), (QStringList {"-hls_segment_filename", "/tmp/f/segment_%05d.ts", "/tmp/f/index.m3u8"}));
    }

    void picksTheReceiversNetwork_data()
    {
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QString>("picked"); // empty: no usable address
        QTest::addRow("same /24") << "192.168.1.40" << QStringList {"10.0.0.5", "192.168.1.12"} << "192.168.1.12";
        QTest::addRow("no match: first usable") << "192.168.1.40" << QStringList {"10.0.0.5"} << "10.0.0.5";
        QTest::addRow("not an address") << "tv.local" << QStringList {"10.0.0.5", "192.168.1.12"} << "10.0.0.5";
        // The receiver shares 169.254.3.x with a local address, yet that address is still passed
        // over: the skip rule comes before the network match.
        QTest::addRow("loopback and link-local skipped")
            << "169.254.3.4" << QStringList {"127.0.0.1", "169.254.3.9", "::1", "172.16.0.2"} << "172.16.0.2";
        QTest::addRow("nothing usable") << "192.168.1.40" << QStringList {"127.0.0.1", "169.254.3.9"} << "";
    }

    void picksTheReceiversNetwork()
    {
        QFETCH(QString, receiver);
        QFETCH(QStringList, local);
        QFETCH(QString, picked);
        // An empty expectation means the picker has to throw, since it returns an address and has
        // no value for "none".
        if (picked.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(CastAudioTranscodeException,
                CastAudioTranscodeServer::_pickReachableHostAddress(receiver, addresses(local)));
            return;
        }
        QCOMPARE(CastAudioTranscodeServer::_pickReachableHostAddress(receiver, addresses(local)).toString(), picked);
    }

    // Walks the lookup from the environment to the search paths to nothing at all. The steps build
    // on each other by changing the same settings object, so their order matters.
    void findsFfmpeg()
    {
        FakeClock clock;
        // The environment names a file that does not exist, so the lookup moves on to the search
        // paths instead of failing.
        CastTranscodeSettings s = settings(clock, m_dir.filePath("missing/ffmpeg"));
        s.searchPaths = QStringList {"/usr/bin"};
        QCOMPARE(CastAudioTranscodeServer::_findFfmpeg(s).value_or(""), QStringLiteral("/usr/bin/ffmpeg"));

        const QString local = fakeFfmpeg("exit 0");
        // The spaces around the path must be trimmed. /usr/bin is still in the search paths, so
        // getting the script back also proves that the environment wins.
        s.environment
            = [local](const char *name) { return QString(name) == "FFMPEG_PATH" ? " " + local + " " : QString(); };
        QCOMPARE(CastAudioTranscodeServer::_findFfmpeg(s).value_or(""), local);

        s.environment = [](const char *) { return QString(); };
        // Replaces /usr/bin, so an FFmpeg installed there can no longer answer; the app folder is
        // still empty and the lookup returns nothing.
        s.searchPaths = QStringList {m_dir.filePath("app")};
        QVERIFY(!CastAudioTranscodeServer::_findFfmpeg(s));
        QFile::copy(local, m_dir.filePath("app/ffmpeg"));
        QCOMPARE(CastAudioTranscodeServer::_findFfmpeg(s).value_or(""), m_dir.filePath("app/ffmpeg"));
        // Removed again so that start() below finds no program and has to report it.
        QFile::remove(m_dir.filePath("app/ffmpeg"));

        QStringList log;
        const auto result = runTask(CastAudioTranscodeServer::start(
            "192.168.1.40", "http://127.0.0.1:9/s.ts", [&](const QString &l) { log << l; }, s));
        QCOMPARE(result.errorText(),
            QStringLiteral("FFmpeg was not found. Install FFmpeg or place the ffmpeg program next to the app to "
                           "enable Cast audio transcoding."));
    }

    // The token is used unescaped as the first path segment of the playlist URL, so characters
    // such as "/", "+" and "=" must not appear in it.
    void tokensAreUrlSafe()
    {
        const QString a = CastAudioTranscodeServer::_randomToken();
        QCOMPARE(a.size(), 22);
        QVERIFY(QRegularExpression("^[A-Za-z0-9_-]{22}$").match(a).hasMatch());
        QVERIFY(a != CastAudioTranscodeServer::_randomToken());
    }

    void onlyNetworkStreams_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("file") << "file:///etc/passwd";
        QTest::addRow("bare path") << "/etc/passwd";
        QTest::addRow("pseudo protocol") << "concat:a|b";
    }

    void onlyNetworkStreams()
    {
        QFETCH(QString, url);
        FakeClock clock;
        // The script creates this file if it ever runs, so its absence shows that the URL was
        // refused before any process started. The path is the same for all rows.
        const QString marker = m_dir.filePath("ran");
        const auto result = runTask(CastAudioTranscodeServer::start(
            "10.0.0.9", url, [](const QString &) {}, settings(clock, fakeFfmpeg("touch " + marker))));
        QVERIFY_THROWS_EXCEPTION(CastAudioTranscodeException, result.rethrow());
        QVERIFY(!QFile::exists(marker));
    }

    // FFmpeg ending before a segment: the exit code, its lines in the log, the folder gone.
    void earlyExit()
    {
        FakeClock clock;
        // The script writes one argument per line here, which lets the test count them and see
        // exactly what the process received.
        const QString argsFile = m_dir.filePath("args.txt");
        const QString script = fakeFfmpeg(QStringLiteral("for a in \"$@\"; do echo \"$a\"; done > %1\n"
                                                         "echo 'warning: http://h/live/alice/s3cret/1.ts broke' >&2\n"
                                                         "sleep 0.3\nexit 1")
                                              .arg(argsFile));
        QStringList log;
        StartedTask<std::shared_ptr<CastAudioTranscodeStream>> task(CastAudioTranscodeServer::start(
            "10.0.0.9", "http://127.0.0.1:9/live/a;b$(x).ts", [&](const QString &l) { log << l; },
            settings(clock, script)));
        drive(clock, task, Millis(250));
        QVERIFY(task.finished());
        QCOMPARE(task.result().errorText(),
            QStringLiteral("FFmpeg stopped before the Cast audio stream was ready (exit 1)."));

        QFile f(argsFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(args.size(), 48);
        QCOMPARE(args[14], QStringLiteral("http://127.0.0.1:9/live/a;b$(x).ts")); // one argument, no shell
        // The last argument is the playlist inside the server's temporary folder, and that path is
        // how the test learns the folder's name after it has been deleted.
        const QString folder = QFileInfo(args[47]).path();
        QVERIFY(folder.contains("vardeno_cast_hls_"));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(log.first().startsWith("Using FFmpeg: "));
        QVERIFY(log.contains(QStringLiteral("ffmpeg: warning: http://h/live/alice/s3cret/1.ts broke")));
        // The port is chosen at run time, so only the part before it is compared.
        QVERIFY(std::any_of(log.begin(), log.end(),
            [](const QString &l) { return l.startsWith("Serving transcoded Cast HLS at http://10.0.0.5:"); }));
    }

    // FFmpeg that ignores the termination signal: stop() kills it after the grace period, and a
    // stream dropped while FFmpeg runs kills it too; neither leaves the process behind.
    void stubbornFfmpegIsKilled_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("stopped") << false;
        QTest::newRow("dropped") << true;
    }

    void stubbornFfmpegIsKilled()
    {
        QFETCH(bool, dropped);
        FakeClock clock;
        // Declared before the stream because the log callback holds a reference to it and may
        // still be called while the stream shuts down.
        QStringList log;
        // An ignored TERM is inherited by the sleep children too, so only a kill ends the script.
        // The empty loop leaves the last argument, the playlist path, in "last". The segment is
        // written before the playlist that names it, which is enough for start() to report the
        // stream as ready.
        const QString script = fakeFfmpeg(QStringLiteral("trap '' TERM\nfor last; do :; done\n"
                                                         "dir=$(dirname \"$last\")\nprintf 'x' > \"$dir/seg0.ts\"\n"
                                                         "printf '#EXTINF:2.0,\\nseg0.ts\\n' > \"$last\"\n"
                                                         "while :; do sleep 1; done"));
        // The inner block destroys the task and the result it holds, leaving this pointer as the
        // sole owner. Without that, reset() below would not destroy the stream.
        std::shared_ptr<CastAudioTranscodeStream> stream;
        {
            StartedTask<std::shared_ptr<CastAudioTranscodeStream>> task(CastAudioTranscodeServer::start(
                "10.0.0.9", "http://127.0.0.1:9/s.ts", [&](const QString &l) { log << l; }, settings(clock, script)));
            drive(clock, task, Millis(250));
            QVERIFY2(task.result().ok(), qPrintable(task.result().errorText() + "\n" + log.join('\n')));
            stream = *task.result().value;
        }
        const auto started = std::find_if(
            log.begin(), log.end(), [](const QString &l) { return l.contains("audio transcode process pid="); });
        QVERIFY(started != log.end());
        // The pid is whatever follows the last "=" in the log line; a failed parse gives 0 and is
        // caught by the next check.
        const qint64 pid = started->section('=', -1).toLongLong();
        QVERIFY(pid > 0);
        // A process whose /proc entry is gone was killed and reaped.
        const auto running = [pid] { return QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)); };
        QVERIFY(running());
        const QString folder = stream->folder();
        if (dropped) {
            QCOMPARE(stream.use_count(), 1);
            stream.reset();
        } else {
            // The grace period runs on the fake clock, so stop() has to be driven; dropping the
            // stream needs no clock steps.
            StartedTask<void> stop(stream->stop());
            drive(clock, stop, Millis(500));
            QVERIFY(stop.finished());
            QVERIFY(!QFileInfo::exists(folder));
        }
        // Killing and reaping happen in real time, so this polls instead of checking once.
        QTRY_VERIFY(!running());
    }

    void noSegmentInTime()
    {
        FakeClock clock;
        StartedTask<std::shared_ptr<CastAudioTranscodeStream>> task(CastAudioTranscodeServer::start(
            "10.0.0.9", "http://127.0.0.1:9/s.ts", [](const QString &) {},
            settings(clock, fakeFfmpeg("exec sleep 30"))));
        drive(clock, task, Millis(1000));
        QCOMPARE(task.result().errorText(), QStringLiteral("FFmpeg did not produce a Cast audio stream in time."));
    }

    // Real FFmpeg over a clip served on loopback: the playlist, the server's answers, a late
    // segment, and stopping twice.
    void servesTheTranscode()
    {
        TestHttpServer source;
        QVERIFY(source.listen());
        QFile clip(m_clip);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        const QByteArray clipBytes = clip.readAll();
        source.route("/live/user/pass/1.ts",
            [clipBytes](const HttpRequest &) { return HttpReply::text(clipBytes, 200, "video/mp2t"); });

        FakeClock clock;
        QStringList log;
        CastTranscodeSettings s = settings(clock);
        s.searchPaths = QStringList {"/usr/bin"};
        StartedTask<std::shared_ptr<CastAudioTranscodeStream>> task(CastAudioTranscodeServer::start(
            "10.0.0.40", source.baseUrl().toString() + "/live/user/pass/1.ts", [&](const QString &l) { log << l; }, s));
        // The small step keeps the fake clock closer to real time, because FFmpeg reads its input
        // at playback speed and needs real seconds to fill a segment.
        drive(clock, task, Millis(50), 30000);
        QVERIFY2(task.result().ok(), qPrintable(task.result().errorText() + "\n" + log.join('\n')));
        const std::shared_ptr<CastAudioTranscodeStream> stream = *task.result().value;
        QVERIFY(log.contains("FFmpeg HLS playlist is ready."));

        QUrl url(stream->playlistUrl());
        QCOMPARE(url.host(), QStringLiteral("10.0.0.5"));
        const QString token = url.path().section('/', 1, 1);
        QCOMPARE(token.size(), 22);
        url.setHost("127.0.0.1");
        HttpClient http;
        // Starts a request without waiting for it, which the late-segment check needs. Strict mode
        // keeps "%2F" encoded on its way to the server, and error statuses come back as ordinary
        // responses.
        auto get = [&](const QString &path) {
            QUrl u = url;
            u.setPath(path, QUrl::StrictMode);
            HttpRequestOptions o;
            o.throwOnErrorStatus = false;
            return StartedTask<HttpResponse>(http.get(u, o));
        };
        // Keeps the fake clock moving while the response is pending, so a server-side wait for a
        // missing segment can run out. A request that failed yields a default response.
        auto finish = [&](const StartedTask<HttpResponse> &t) {
            drive(clock, t, Millis(100));
            return t.result().value.value_or(HttpResponse {});
        };

        const HttpResponse playlist = finish(get("/" + token + "/index.m3u8"));
        QCOMPARE(playlist.status, 200);
        QCOMPARE(playlist.header("Content-Type"), QByteArray("application/x-mpegURL; charset=utf-8"));
        QCOMPARE(playlist.header("Access-Control-Allow-Origin"), QByteArray("*"));
        QCOMPARE(playlist.header("Cache-Control"), QByteArray("no-store"));
        QVERIFY(playlist.body.contains("#EXTINF"));

        const HttpResponse segment = finish(get("/" + token + "/segment_00000.ts"));
        QCOMPARE(segment.status, 200);
        QCOMPARE(segment.header("Content-Type"), QByteArray("video/mp2t"));
        QVERIFY(segment.body.size() > 1000);

        // This token has the right length but the wrong value. The next requests try an extra path
        // level, an encoded climb out of the folder, and a file type the server does not offer.
        QCOMPARE(finish(get("/AAAAAAAAAAAAAAAAAAAAAA/index.m3u8")).status, 404);
        QCOMPARE(finish(get("/" + token + "/x/index.m3u8")).status, 404);
        QCOMPARE(finish(get("/" + token + "/..%2F..%2Fetc%2Fpasswd")).status, 400);
        QCOMPARE(finish(get("/" + token + "/notes.txt")).status, 404);

        // A segment asked for 3 s before it exists is still served; one that never comes is 404.
        const QString lateName = QStringLiteral("segment_09999.ts");
        auto late = get("/" + token + "/" + lateName);
        // Gives the request real time to reach the server before the clock jumps; otherwise the 3
        // s could pass before the server begins to wait.
        QTest::qWait(100);
        clock.advance(Millis(3000));
        QTest::qWait(50);
        QVERIFY(!late.finished());
        QFile lateFile(QDir(stream->folder()).filePath(lateName));
        QVERIFY(lateFile.open(QIODevice::WriteOnly));
        lateFile.write("late");
        lateFile.close();
        QCOMPARE(finish(late).status, 200);
        QCOMPARE(finish(get("/" + token + "/segment_09998.ts")).status, 404);
        QVERIFY(log.contains("HLS request 404: segment_09998.ts"));
        QVERIFY(log.contains("HLS request 200: index.m3u8"));

        const QString folder = stream->folder();
        // runTask() is not given the clock, so stop() has to finish here without fake time
        // passing.
        QVERIFY(runTask(stream->stop()).ok());
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(runTask(stream->stop()).ok());
    }
};

QTEST_GUILESS_MAIN(TranscodeServerTest)
#include "tst_transcode_server.moc"
