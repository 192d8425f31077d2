// Playback open latency: from `open` to the first video frame and to playing, for MPEG-TS and
// HLS served over loopback, against the mpv command-line player opening the same URLs through
// its IPC socket (so process start-up is not counted). Then 50 rapid re-opens, one engine
// after the other, checking that one handle stays alive and memory stays flat.
//
//   bench_playback_open [--runs N] [--reopens N] [--media DIR]
//
// Both players use null video and audio outputs, so only opening, demuxing and decoding count.

#include "features/player/engine/mpv_playback_engine.h"
#include "test_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Compares how fast the in-app engine and mpv processes get from opening an address to the first
// frame and to a moving position, then opens engines in quick succession and watches handles and
// memory. A local HTTP server feeds both players. Each open fills one sample whose marks start at
// -1 and are set once, by engine signals or by property messages from mpv's socket. Waiting is
// done by running the event loop, which is what lets those signals and messages arrive. Samples
// are collected per player and source, then reduced to medians and 90th percentiles.
struct Sample {
    double firstFrameMs = -1;
    double playingMs = -1;
};

// Tests the condition before the clock, so one that already holds returns true without handling
// events. Otherwise it processes events in short turns of about 5 ms and returns false once the
// timeout has passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Picks the nearest rank without interpolating, from a sorted copy. With 20 values, p = 0.5 gives
// 0.5 * 19 + 0.5 = 10, the eleventh smallest, and p = 0.9 gives 17.6, cut to index 17. An empty
// list gives -1.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const auto index = std::min<qsizetype>(values.size() - 1, static_cast<qsizetype>(p * (values.size() - 1) + 0.5));
    return values.at(index);
}

// Takes the number from a line such as "VmRSS:   51200 kB": the label's six characters are
// dropped, the blanks trimmed and the first word parsed. Returns -1 if the file or the line is not
// there.
long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

std::unique_ptr<MpvPlaybackEngine> nullEngine()
{
    MpvPlaybackEngineConfig config;
    config.videoOutput = QStringLiteral("null");
    config.audioOutput = QStringLiteral("null");
    // 50,331,648 bytes, the same figure as --demuxer-max-bytes in MpvCli::start; change both
    // together or the players buffer differently.
    config.bufferBytes = 48 * 1048576;
    return std::make_unique<MpvPlaybackEngine>(config);
}

// `includeCreation`: the timer starts before the engine is made (what each open of the player
// pays); otherwise the engine is made and settled first (what the mpv player pays).
Sample openWithEngine(const QUrl &url, bool includeCreation)
{
    QElapsedTimer timer;
    timer.start();
    auto engine = nullEngine();
    if (!includeCreation)
        waitUntil([] { return false; }, 30); // let its start-up events drain
    Sample sample;
    // Connected before open is called, so an early signal is not missed. The test for a negative
    // mark keeps the first frame's time when parameters change again.
    QObject::connect(engine.get(), &PlaybackEngine::videoParamsChanged, [&](const PlaybackVideoParams &p) {
        if (p.hasVideo() && sample.firstFrameMs < 0)
            sample.firstFrameMs = timer.nsecsElapsed() / 1e6;
    });
    QObject::connect(engine.get(), &PlaybackEngine::positionChanged, [&](PlaybackMicros position) {
        // A position of 0 can be reported before anything plays, so playing counts from the first
        // position above it.
        if (position.count() > 0 && sample.playingMs < 0)
            sample.playingMs = timer.nsecsElapsed() / 1e6;
    });
    // Leaves creation, settling and connecting out of the measured time.
    if (!includeCreation)
        timer.restart();
    auto task = engine->open(url);
    // On a timeout the missing marks stay at -1, and report counts the sample as failed.
    waitUntil([&] { return sample.firstFrameMs >= 0 && sample.playingMs >= 0; }, 15000);
    engine->dispose();
    return sample;
}

// The mpv player in idle mode, driven through its JSON IPC socket.
class MpvCli {
public:
    // `extra`: options beyond the defaults (the engine's decoding options for a like-for-like row).
    bool start(const QString &program, const QString &socketPath, const QStringList &extra = {})
    {
        m_process.setProgram(program);
        m_process.setArguments(
            {QStringLiteral("--no-config"), QStringLiteral("--idle=yes"), QStringLiteral("--vo=null"),
                QStringLiteral("--ao=null"), QStringLiteral("--keep-open=yes"), QStringLiteral("--cache=yes"),
                QStringLiteral("--demuxer-max-bytes=50331648"), QStringLiteral("--network-timeout=15"),
                QStringLiteral("--demuxer-lavf-o=seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                               "protocol_whitelist=[udp,rtp,tcp,tls,http,https,crypto]"),
                QStringLiteral("--input-ipc-server=") + socketPath});
        m_process.setArguments(m_process.arguments() + extra);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        // mpv creates its socket some time after the process has started, so connecting is tried
        // again for up to five seconds.
        const bool connected = waitUntil(
            [&] {
                m_socket.connectToServer(socketPath);
                return m_socket.waitForConnected(50);
            },
            5000);
        if (!connected)
            return false;
        // Connected before the properties are observed, so that their first values pass through
        // read() too; the initial idle-active value is what the first open waits for.
        QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] { read(); });
        // The numbers are mpv's subscription ids. read() tells the properties apart by name and
        // does not use them.
        send({QStringLiteral("observe_property"), 1, QStringLiteral("video-params")});
        send({QStringLiteral("observe_property"), 2, QStringLiteral("time-pos")});
        send({QStringLiteral("observe_property"), 3, QStringLiteral("idle-active")});
        return true;
    }

    // Asks mpv to quit if the socket is connected and gives it three seconds before killing it. A
    // process that started but was never connected gets no quit command, so it runs into that
    // wait.
    ~MpvCli()
    {
        if (m_socket.state() == QLocalSocket::ConnectedState)
            send({QStringLiteral("quit")});
        m_process.waitForFinished(3000);
        if (m_process.state() != QProcess::NotRunning)
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    // Stops the previous file and waits for mpv to be idle before measuring, so that late messages
    // about the old file are not taken for the new one. The sample is reset before m_measuring is
    // set, and the clock starts just before loadfile is sent. If idle is not reported within five
    // seconds, the open goes ahead anyway.
    Sample open(const QUrl &url)
    {
        send({QStringLiteral("stop")});
        waitUntil([&] { return m_idle; }, 5000);
        m_sample = Sample {};
        m_measuring = true;
        m_timer.start();
        send({QStringLiteral("loadfile"), url.toString(), QStringLiteral("replace")});
        waitUntil([&] { return m_sample.firstFrameMs >= 0 && m_sample.playingMs >= 0; }, 15000);
        m_measuring = false;
        return m_sample;
    }

private:
    void send(const QJsonArray &command)
    {
        // The protocol takes one JSON object per line, such as {"command":["stop"]}, so the
        // document is compact and the newline ends the command.
        m_socket.write(
            QJsonDocument(QJsonObject {{QStringLiteral("command"), command}}).toJson(QJsonDocument::Compact) + '\n');
        // Hands the bytes over now instead of at the next turn of the event loop, which would add
        // to the measured time.
        m_socket.flush();
    }

    void read()
    {
        // An incomplete line stays in the socket's buffer until more data arrives. Replies to
        // commands are lines as well, and are skipped below because they are not property changes.
        while (m_socket.canReadLine()) {
            const QJsonObject message = QJsonDocument::fromJson(m_socket.readLine()).object();
            if (message.value(QStringLiteral("event")) != QLatin1String("property-change"))
                continue;
            const QString name = message.value(QStringLiteral("name")).toString();
            const QJsonValue data = message.value(QStringLiteral("data"));
            // Followed even while nothing is measured, because open() waits for it with
            // m_measuring off.
            if (name == QLatin1String("idle-active"))
                m_idle = data.toBool();
            if (!m_measuring)
                continue;
            // Without video the property has no object, so its width reads as 0 and the mark stays
            // unset.
            if (name == QLatin1String("video-params") && data.toObject().value(QStringLiteral("w")).toInt() > 0
                && m_sample.firstFrameMs < 0)
                m_sample.firstFrameMs = m_timer.nsecsElapsed() / 1e6;
            if (name == QLatin1String("time-pos") && data.toDouble() > 0 && m_sample.playingMs < 0)
                m_sample.playingMs = m_timer.nsecsElapsed() / 1e6;
        }
    }

    QProcess m_process;
    QLocalSocket m_socket;
    QElapsedTimer m_timer;
    Sample m_sample;
    bool m_measuring = false;
    bool m_idle = false;
};

// A sample that lacks either mark is left out of both lists, so the two medians cover the same
// runs. The printed run count includes the failed ones, and if none succeeded the figures read
// -1.0.
void report(const char *who, const char *what, const QList<Sample> &samples)
{
    QList<double> frames;
    QList<double> playing;
    int failed = 0;
    for (const Sample &s : samples) {
        if (s.firstFrameMs < 0 || s.playingMs < 0) {
            ++failed;
            continue;
        }
        frames.append(s.firstFrameMs);
        playing.append(s.playingMs);
    }
    std::printf("%-10s %-4s first frame median %7.1f ms  p90 %7.1f ms | playing median %7.1f ms  p90 %7.1f ms"
                "  (%lld runs, %d failed)\n",
        who, what, percentile(frames, 0.5), percentile(frames, 0.9), percentile(playing, 0.5), percentile(playing, 0.9),
        static_cast<long long>(samples.size()), failed);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 20;
    // Values from the command line are raised to at least 20, so the tenth re-open, where the
    // memory baseline is taken, is reached.
    int reopens = 50;
    QString media = QCoreApplication::applicationDirPath() + QStringLiteral("/../media");
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs"))
            runs = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--reopens"))
            reopens = std::max(20, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--media"))
            media = args.at(i + 1);
    }
    if (!QFile::exists(media + QStringLiteral("/movie.ts"))
        || !QFile::exists(media + QStringLiteral("/hls/index.m3u8"))) {
        std::fprintf(stderr, "media missing in %s: build the orvanel_media target first\n", qPrintable(media));
        return 1;
    }

    TestHttpServer server;
    server.setFallback([media](const HttpRequest &request) {
        QFile file(media + request.path);
        // A path containing ".." is answered with 404 before the file is opened, as is one that
        // cannot be opened.
        if (request.path.contains(QLatin1String("..")) || !file.open(QIODevice::ReadOnly))
            return HttpReply::empty(404);
        const QByteArray type
            = request.path.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl" : "video/mp2t";
        return HttpReply::ranged(request, file.readAll(), type);
    });
    if (!server.listen())
        return 1;
    // The order matters: the first entry, the MPEG-TS file, also serves the warm-up and the
    // re-opens at the end.
    const QList<std::pair<const char *, QUrl>> sources {
        {"ts", server.baseUrl().resolved(QUrl(QStringLiteral("/movie.ts")))},
        {"hls", server.baseUrl().resolved(QUrl(QStringLiteral("/hls/index.m3u8")))},
    };

    // Warm-up: load libmpv, fill the page cache.
    openWithEngine(sources.first().second, true);

    // The players take turns run by run, so load from other work on the machine falls on all alike.
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    const QStringList engineOptions {QStringLiteral("--hwdec=auto-safe"), QStringLiteral("--cache-on-disk=yes"),
        QStringLiteral("--hr-seek=yes"), QStringLiteral("--audio-display=no")};
    QTemporaryDir dir;
    MpvCli cliDefault;
    MpvCli cliLikeEngine;
    // If either long-lived player fails to start, the whole mpv comparison is dropped, including
    // the fresh players.
    const bool haveMpv = !mpv.isEmpty() && cliDefault.start(mpv, dir.filePath(QStringLiteral("a.sock")))
        && cliLikeEngine.start(mpv, dir.filePath(QStringLiteral("b.sock")), engineOptions);
    // One discarded open each, so the first file a player ever loads does not count in its rows.
    if (haveMpv) {
        cliDefault.open(sources.first().second);
        cliLikeEngine.open(sources.first().second);
    }

    std::printf("open -> first frame / playing, %d runs each\n", runs);
    for (const auto &[name, url] : sources) {
        QList<Sample> engine;
        QList<Sample> engineNew;
        QList<Sample> mpvDefault;
        QList<Sample> mpvLikeEngine;
        QList<Sample> mpvFresh;
        for (int i = 0; i < runs; ++i) {
            engine.append(openWithEngine(url, false));
            engineNew.append(openWithEngine(url, true));
            if (haveMpv) {
                mpvDefault.append(cliDefault.open(url));
                mpvLikeEngine.append(cliLikeEngine.open(url));
                // A fresh player whose first file this is, like every engine's.
                MpvCli fresh;
                // Each run has its own socket name, and the player is shut down at the end of the
                // iteration, outside its measured time. A failed start adds no sample, so this row
                // can show fewer runs than the others.
                if (fresh.start(mpv, dir.filePath(QStringLiteral("c%1.sock").arg(i)), engineOptions))
                    mpvFresh.append(fresh.open(url));
            }
        }
        report("engine", name, engine);
        report("engine+new", name, engineNew);
        if (haveMpv) {
            report("mpv", name, mpvDefault);
            report("mpv+opts", name, mpvLikeEngine);
            report("mpv fresh", name, mpvFresh);
        }
    }
    if (!haveMpv)
        std::printf("mpv        (not installed or not started: no comparison)\n");

    // Zapping: each open creates a new engine and disposes the previous one.
    const QUrl ts = sources.first().second;
    std::unique_ptr<MpvPlaybackEngine> engine;
    long rssAfterWarmup = 0;
    int maxLive = 0;
    QElapsedTimer zapping;
    zapping.start();
    for (int i = 0; i < reopens; ++i) {
        // Assigning the new engine destroys the old object only after the new one exists, so the
        // old one is disposed explicitly first. The count taken after creation would show a handle
        // that was still held.
        if (engine)
            engine->dispose();
        engine = nullEngine();
        maxLive = std::max(maxLive, liveMpvHandleCount());
        auto task = engine->open(ts);
        // Waits for video parameters, not for playback. A timeout is not reported, but its five
        // seconds go into the total time.
        waitUntil([&] { return engine->videoParams().hasVideo(); }, 5000);
        // The tenth re-open sets the baseline, so memory taken up by the first few opens is not
        // counted as growth.
        if (i == 9)
            rssAfterWarmup = rssKb();
        // Progress lines appear for longer sessions: with 100 re-opens, after 25, 50, 75 and 100.
        if ((i + 1) % 25 == 0 && reopens > 50)
            std::printf("  re-open %d: RSS %ld KB\n", i + 1, rssKb());
    }
    const double zapMs = zapping.nsecsElapsed() / 1e6;
    const long rssEnd = rssKb();
    // The last engine is still open here, so one live handle is the expected figure; it is
    // disposed afterwards.
    std::printf("%d re-opens: %.0f ms (%.1f ms each); live handles now %d (max %d); RSS after 10: %ld KB, at the end:"
                " %ld KB (%+ld KB)\n",
        reopens, zapMs, zapMs / reopens, liveMpvHandleCount(), maxLive, rssAfterWarmup, rssEnd,
        rssEnd - rssAfterWarmup);
    engine->dispose();
    return 0;
}
