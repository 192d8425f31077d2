// Recovery drill: the player notifier with its real recovery and libmpv engines (null video and
// audio) plays a live channel and a 20 s film from the Xtream stand-in while a fault switch
// stalls, drops or refuses the stream. Timed from the last position step before the stall to
// the first frame of the engine that took over and to its position moving again, and which
// source plays at the end (the same one reopened, or the other copy).
//
//   bench_recovery_drill [--runs N] [--media DIR] [--timeout-s S] [--only TEXT] [--trace]
//
// The recovery's own waits (5 s buffering or two 5 s stall ticks, the probe, 6 s between
// decisions) are inside these figures: they are what a viewer waits, not the engine's speed.

#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "features/player/engine/mpv_node.h"
#include "features/player/engine/mpv_playback_engine.h"
#include "features/player/player_notifier.h"
#include "features/player/player_recovery.h"
#include "features/player/player_seams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

struct Drill {
    const char *name;
    bool live;
    QList<qint64> ids;
    // Switches before the open, and when the recovery makes its first new engine.
    std::function<void(XtreamStandIn &, qint64 fileSize)> arm;
    std::function<void(XtreamStandIn &)> onRecovery;
    // Switches once the stall is seen (a server that then hangs every new request too).
    std::function<void(XtreamStandIn &)> onStall = {};
};

struct Outcome {
    double pictureMs = -1; // stall -> first frame of the engine that took over
    double playingMs = -1; // stall -> its position moving
    int engines = 0;
    qint64 endStreamId = -1;
    bool stallSeen = false;
    bool playedToEnd = false; // the film reached its own end without a stall
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

Outcome runDrill(const Drill &drill, const QString &media, int timeoutMs, bool trace)
{
    Outcome outcome;
    ScopedLocalStorage scoped;
    if (!scoped.open(false, QStringLiteral("p1")))
        return outcome;
    Scope &scope = *scoped.scope;
    XtreamStandIn xtream;
    xtream.setMediaDir(media);
    if (!xtream.listen())
        return outcome;
    credentialProvider(scope)->set(
        Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
    installPlayerRecovery(scope, new PlaybackRecovery(scope));

    QList<QPointer<PlaybackEngine>> made;
    auto factory = [&](const PlaybackEngineOptions &options) {
        if (made.size() == 1 && drill.onRecovery)
            drill.onRecovery(xtream);
        MpvPlaybackEngineConfig config;
        config.bufferBytes = options.live ? std::nullopt : options.bufferBytes;
        config.live = options.live;
        config.videoOutput = QStringLiteral("null");
        config.audioOutput = QStringLiteral("null");
        auto engine = std::make_unique<MpvPlaybackEngine>(config);
        made.append(engine.get());
        return std::unique_ptr<PlaybackEngine>(std::move(engine));
    };
    auto *player = new PlayerNotifier(scope, factory);
    scope.override(playerProviderKey, player);

    drill.arm(xtream, QFile(media + QStringLiteral("/movie.ts")).size());
    const QString kind = drill.live ? QStringLiteral("live") : QStringLiteral("movie");
    QList<PlaybackSourceOption> options;
    for (qint64 id : drill.ids) {
        PlaybackSourceOption option;
        option.streamId = id;
        option.name = QStringLiteral("Copy ") + QString::number(id);
        option.ext = QStringLiteral("ts");
        option.url = xtream.streamUrl(kind, id, option.ext);
        options.append(option);
    }
    const auto opened = drill.live
        ? runTask(
            player->_openLiveSourceOption(options.first(), std::nullopt, 0, options, QStringLiteral("Channel")), 20000)
        : runTask(player->_openVodSourceOption(options.first(), std::nullopt, 0, 0, options, QStringLiteral("Film"),
                      QStringLiteral("movie"), std::nullopt),
            20000);
    if (!opened.ok()) {
        std::fprintf(stderr, "%s: open failed: %s\n", drill.name, qPrintable(opened.errorText()));
        return outcome;
    }

    // Watch the open engine's position; a gap of 1 s or more is the stall.
    QElapsedTimer clock;
    clock.start();
    PlaybackEngine *first = player->engine();
    PlaybackEngine *watched = first;
    PlaybackMicros lastPosition {-1};
    qint64 lastStepAt = -1;
    qint64 stallAt = -1;
    PlaybackMicros stallPosition {0};
    qint64 lastTrace = -500;
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        PlaybackEngine *engine = player->engine();
        const qint64 now = clock.elapsed();
        if (!engine)
            continue;
        if (engine != watched) {
            watched = engine;
            lastPosition = PlaybackMicros {-1};
        }
        const bool moved = engine->position() > 0us && lastPosition >= 0us && engine->position() != lastPosition;
        // The engine that stalled plays again only past a second beyond the stall: what it still
        // had buffered, played out once its reconnects gave up, is no recovery.
        const bool playsOn = engine != first || engine->position() >= stallPosition + 1s;
        if (moved && playsOn && stallAt >= 0 && outcome.playingMs < 0)
            outcome.playingMs = double(now - stallAt);
        if (moved || (lastPosition < 0us && engine->position() > 0us && stallAt < 0))
            lastStepAt = now;
        if (engine->position() > 0us)
            lastPosition = engine->position();
        if (trace && now - lastTrace >= 500) {
            lastTrace = now;
            auto *mpv = qobject_cast<MpvPlaybackEngine *>(engine);
            QByteArray props;
            for (const char *name : {"pause", "core-idle", "paused-for-cache", "eof-reached", "idle-active",
                     "demuxer-cache-idle", "demuxer-cache-time", "seeking", "time-pos", "duration"})
                props += QByteArray(" ") + name + "=" + mpvPropertyText(mpv->handle().get(), name).value_or("-");
            std::fprintf(stderr,
                "%6lld ms engine %d: position %lld, duration %lld, playing %d, buffering %d, own end %d, "
                "ended short %d |%s\n",
                static_cast<long long>(now), static_cast<int>(made.indexOf(engine)),
                static_cast<long long>(engine->position().count() / 1000),
                static_cast<long long>(engine->duration().count() / 1000), engine->playing(), engine->buffering(),
                engine->playedToEnd(), engine->endedShort(), props.constData());
        }
        // A film's own end is no stall: whatever the fault did, the engine carried it through. A
        // live channel has no end of its own: its stand-in's bent answer is a short file.
        if (!drill.live && stallAt < 0 && engine->playedToEnd()) {
            outcome.playedToEnd = true;
            break;
        }
        if (stallAt < 0 && lastStepAt >= 0 && now - lastStepAt >= 1000) {
            stallAt = lastStepAt;
            stallPosition = lastPosition;
            outcome.stallSeen = true;
            if (drill.onStall && made.size() == 1)
                drill.onStall(xtream);
        }
        if (stallAt >= 0 && outcome.pictureMs < 0 && engine != first && engine->videoParams().hasVideo())
            outcome.pictureMs = double(now - stallAt);
        if (outcome.playingMs >= 0) {
            if (outcome.pictureMs < 0)
                outcome.pictureMs = outcome.playingMs; // the same engine went on
            break;
        }
    }
    outcome.engines = static_cast<int>(made.size());
    outcome.endStreamId = player->state() ? player->state()->streamId() : -1;
    runTask(player->disposePlayer(), 10000);
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 2;
    int timeoutMs = 60000;
    QString only; // drills whose name holds this text
    // Twice a second, what the engine and libmpv report (stderr).
    const bool trace = args.contains(QLatin1String("--trace"));
    QString media = QCoreApplication::applicationDirPath() + QStringLiteral("/../media");
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs"))
            runs = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--media"))
            media = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--timeout-s"))
            timeoutMs = args.at(i + 1).toInt() * 1000;
        else if (args.at(i) == QLatin1String("--only"))
            only = args.at(i + 1);
    }
    if (!QFile::exists(media + QStringLiteral("/movie.ts"))) {
        std::fprintf(stderr, "media missing in %s: build the orvanel_media target first\n", qPrintable(media));
        return 1;
    }

    const auto stallLive = [](XtreamStandIn &x, qint64) {
        FaultSwitch stall;
        stall.stallAfterMs = 3000;
        x.setFault(QStringLiteral("/live/101"), stall);
    };
    const auto stallFilm = [](XtreamStandIn &x, qint64 size) {
        x.setFault(QStringLiteral("/movie/201"), FaultSwitch::stalled(size / 2));
    };
    const auto clear = [](XtreamStandIn &x) { x.clearFaults(); };
    // The connection is closed after a sixth of the file, and every request for the rest of it
    // (libmpv's reconnect from where it was cut) is dropped without an answer.
    const auto dropFilmAfter = [](int numerator, int denominator) {
        return [numerator, denominator](XtreamStandIn &x, qint64 size) {
            const qint64 cut = size * numerator / denominator;
            x.setFault(QStringLiteral("/movie/201"), FaultSwitch::closedAfter(cut));
            const QByteArray rest = "bytes=" + QByteArray::number(cut) + '-';
            QObject::connect(&x.server(), &TestHttpServer::requestReceived, &x, [&x, cut, rest](const QString &path) {
                if (path.startsWith(QLatin1String("/movie/")) && path.contains(QLatin1String("/201.")))
                    x.setFault(QStringLiteral("/movie/201"),
                        x.requests().last().header("range") == rest ? FaultSwitch::dropped()
                                                                    : FaultSwitch::closedAfter(cut));
            });
        };
    };
    const auto clearDrop = [](XtreamStandIn &x) {
        QObject::disconnect(&x.server(), &TestHttpServer::requestReceived, &x, nullptr);
        x.clearFaults();
    };
    const auto hang = [](XtreamStandIn &x) { x.setFault(QStringLiteral("/movie/201"), FaultSwitch::stalled(0)); };
    const QList<Drill> drills {
        {"live: stall, reopen", true, {101, 102}, stallLive, clear},
        {"live: dropped connection", true, {101, 102},
            [](XtreamStandIn &x, qint64) { x.setFault(QStringLiteral("/live/101"), FaultSwitch::closedAfter(500000)); },
            clear},
        {"live: stall, then 404 (other copy)", true, {101, 102}, stallLive,
            [](XtreamStandIn &x) { x.setFault(QStringLiteral("/live/101"), FaultSwitch::withStatus(404)); }},
        {"film: stall once (engine reconnects)", false, {201, 202}, stallFilm, clear},
        {"film: stall, server hangs (reopen)", false, {201, 202}, stallFilm, clear, hang},
        {"film: closed, engine reconnects", false, {201, 202},
            [](XtreamStandIn &x, qint64 size) {
                x.setFault(QStringLiteral("/movie/201"), FaultSwitch::closedAfter(size / 6));
            },
            clear},
        {"film: dropped connection", false, {201, 202}, dropFilmAfter(1, 6), clearDrop},
        {"film: dropped near its end", false, {201, 202}, dropFilmAfter(3, 4), clearDrop},
        {"film: stall, then 404 (other copy)", false, {201, 202}, stallFilm,
            [](XtreamStandIn &x) { x.setFault(QStringLiteral("/movie/201"), FaultSwitch::withStatus(404)); }, hang},
    };

    std::printf("stall -> picture again, %d runs each (median; every run listed)\n", runs);
    for (const Drill &drill : drills) {
        if (!only.isEmpty() && !QString::fromLatin1(drill.name).contains(only))
            continue;
        QList<double> pictures;
        QList<double> playing;
        QStringList runsText;
        for (int i = 0; i < runs; ++i) {
            const Outcome o = runDrill(drill, media, timeoutMs, trace);
            if (o.pictureMs >= 0)
                pictures.append(o.pictureMs);
            if (o.playingMs >= 0)
                playing.append(o.playingMs);
            runsText.append(o.playedToEnd ? QStringLiteral("played to its end, no stall")
                    : !o.stallSeen        ? QStringLiteral("no stall seen")
                                          : QStringLiteral("%1/%2 ms, %3 engines, ends on %4")
                                         .arg(o.pictureMs, 0, 'f', 0)
                                         .arg(o.playingMs, 0, 'f', 0)
                                         .arg(o.engines)
                                         .arg(o.endStreamId));
        }
        std::printf("%-36s picture %7.0f ms  playing %7.0f ms  (%lld of %d recovered) [%s]\n", drill.name,
            median(pictures), median(playing), static_cast<long long>(playing.size()), runs,
            qPrintable(runsText.join(QStringLiteral("; "))));
        std::fflush(stdout);
    }
    return 0;
}
