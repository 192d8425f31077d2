// One cast from the viewer's pick to the receiver playing, against the loopback receiver and a
// movie served over HTTP, with the local audio transcode (Debian's ffmpeg) when it is installed.
// Prints how long "connecting" lasted, how soon it showed, and the longest stall of the UI
// thread meanwhile (a 1 ms timer's lateness): the picture of the local player stops while the
// UI thread does.
//
// Usage: bench_cast_connect [runs]   (3 by default)

#include "bench_support.h"
#include "cast_receiver_stand_in.h"
#include "test_http_server.h"

#include "core/cast/cast_notifier.h"
#include "core/cast/cast_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Ten seconds of a test picture with a tone, as MPEG-TS with a key frame every 2 s, as provider
// streams have: the relay cuts its first segment at the second key frame.
QByteArray makeMovie(const QString &folder)
{
    const QString path = folder + QStringLiteral("/movie.ts");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=640x360:rate=25:duration=10"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
            QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("50"),
            QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-y"), path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 3;
    QTextStream out(stdout);

    QTemporaryDir dir;
    QString error;
    const SelfSignedIdentity identity = makeSelfSignedIdentity(dir.path(), &error);
    if (!identity.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QByteArray movie = makeMovie(dir.path());
    if (movie.isEmpty()) {
        std::fprintf(stderr, "ffmpeg could not make the movie\n");
        return 1;
    }
    TestHttpServer http;
    if (!http.listen())
        return 1;
    http.route(QStringLiteral("/movie/u/p/1.ts"),
        [movie](const HttpRequest &request) { return HttpReply::ranged(request, movie, "video/mp2t"); });
    const QString url = http.baseUrl().toString() + QStringLiteral("/movie/u/p/1.ts");

    out << "| run | connecting shown after ms | casting after ms | longest UI stall ms | stalls over 16 ms |\n"
        << "|---|---|---|---|---|\n";
    for (int run = 1; run <= runs; ++run) {
        CastReceiverStandIn receiver;
        if (!receiver.listen(identity))
            return 1;
        CastNotifier::Services services;
        services.discoverDevices = []() -> QCoro::Task<QList<CastDevice>> { co_return QList<CastDevice> {}; };
        services.makeSession = [] { return std::make_unique<CastSession>(); };
        CastNotifier notifier(std::move(services));

        QElapsedTimer clock;
        double connectingAt = -1;
        QObject::connect(&notifier, &CastNotifier::changed, &notifier, [&] {
            if (connectingAt < 0 && notifier.state().connecting)
                connectingAt = clock.nsecsElapsed() / 1e6;
        });
        bench::StallProbe probe;
        probe.start();
        clock.start();
        bench::awaitDone(notifier.connectAndCast({"Salon", "127.0.0.1", receiver.port()}, url, "Bench", std::nullopt));
        const double castingAt = clock.nsecsElapsed() / 1e6;
        probe.stop();
        out << "| " << run << " | " << connectingAt << " | " << castingAt << " | " << probe.stallMs() << " | "
            << probe.overFrame() << " |\n";
        if (!notifier.state().casting)
            out << "  (no cast: " << notifier.state().error.value_or(QString()) << ")\n";
        out.flush();
        bench::awaitDone(notifier.disconnect());
    }
    return 0;
}
