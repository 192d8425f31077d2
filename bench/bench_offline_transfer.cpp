// One large movie download through the downloads notifier against the Xtream stand-in (run in a
// child process, so its copy of the file does not count here), with one forced truncation
// half way and the resume that follows; then `curl` on the same address for comparison.
//
//   bench_offline_transfer [megabytes (default 1024)]
//
// Prints throughput, list patches per second (the screens' rebuilds), writes of the record
// seen in the box, the event loop's longest stall and resident memory before and after.

#include "bench_support.h"

#include "core/models/movie.h"
#include "core/offline/offline_downloads.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"
#include "xtream_stand_in.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <set>

using namespace orvanel;

namespace {

// Measures one large download with a forced break half way, using two processes made from the same
// executable. The parent writes the movie, starts itself again with --serve, and reads the port
// that the child prints on its standard output. It then runs the download through the notifier
// while counting change signals and sampling the stored record, and finally lets curl fetch the
// same address. The movie must be on disk before the child starts, and the fault must be set
// before the port is announced.
int serve(const QString &mediaDir, qint64 truncateAt)
{
    testing::XtreamStandIn xtream;
    xtream.setMediaDir(mediaDir);
    // Leaving without printing a port makes the parent's wait for output fail, which it reports as
    // a server that did not start.
    if (!xtream.listen())
        return 1;
    // The fault is limited to one use, so it hits the first transfer and leaves the resume and the
    // later curl run alone.
    xtream.setFault(QStringLiteral("/movie/"), testing::FaultSwitch::closedAfter(truncateAt).times(1));
    std::printf("%d\n", int(xtream.port()));
    // Standard output is a pipe here and therefore fully buffered; without the flush the port
    // would stay in the buffer while the event loop runs.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

bool writeMovie(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    // Repeats every 251 bytes through the values 0 to 250; index 9 gives 279 % 251 = 28.
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 31 % 251);
    // Each round writes a full 64 KiB except possibly the last, which is cut to the remainder. One
    // MiB takes exactly 16 rounds.
    for (qint64 written = 0; written < bytes; written += chunk.size()) {
        if (file.write(chunk.constData(), std::min<qint64>(chunk.size(), bytes - written)) < 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Has to be checked before the size argument is read: otherwise the child would take "--serve"
    // for a size of 0 and start a child of its own.
    if (args.size() >= 4 && args[1] == QLatin1String("--serve"))
        return serve(args[2], args[3].toLongLong());

    const qint64 megabytes = args.size() >= 2 ? args[1].toLongLong() : 1024;
    const qint64 bytes = megabytes * 1024 * 1024;
    QTemporaryDir media;
    QTemporaryDir support;
    if (!writeMovie(media.filePath(QStringLiteral("movie.mp4")), bytes)) {
        std::fprintf(stderr, "could not write the movie\n");
        return 1;
    }

    QProcess server;
    // The cut lies at half the file, 536,870,912 bytes for the default 1024 MB.
    server.start(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), media.path(), QString::number(bytes / 2)});
    if (!server.waitForReadyRead(120000)) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().toInt();
    const QString url = QStringLiteral("http://127.0.0.1:%1/movie/demo/orvanel/812.mp4").arg(port);

    LocalStorageInitOptions options;
    options.appSupportDir = support.path();
    options.secrets = std::make_shared<InMemorySecretService>();
    if (!bench::awaitDone(LocalStorage::init(options)))
        return 1;
    Scope scope;
    auto *storage = new LocalStorage(&scope);
    installLocalStorage(scope, storage);
    // The profile id forms the first part of the record key "bench|vod_812" that the sampler
    // reads, and 812 is the movie's stream id; change them together.
    activeProfileIdProvider(scope)->activate(QStringLiteral("bench"), *storage);
    OfflineDownloadsNotifier *downloads = offlineDownloadsProvider(scope);

    int patches = 0;
    QObject::connect(downloads, &OfflineDownloadsNotifier::changed, [&patches] { ++patches; });
    // The stored record's time changes with each write.
    std::set<qlonglong> boxStamps;
    // Sampling every 5 ms gives a lower bound: two writes between samples, or with the same
    // millisecond stamp, count as one. The set drops repeated reads of an unchanged record.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (const auto value
            = StorageBoxes::of(*storage, box_names::offlineDownloads)->get(QStringLiteral("bench|vod_812")))
            boxStamps.insert(value->toMap().value(QStringLiteral("updatedAtMs")).toLongLong());
    });
    sampler.start(5);

    Movie movie;
    movie.streamId = 812;
    movie.name = QStringLiteral("Bench");
    const long rssBefore = bench::currentRssKiB();
    bench::StallProbe stall;
    stall.start();
    QElapsedTimer timer;
    timer.start();
    // The sampler and the change counter advance while this waits, and the measured time includes
    // the break and the resume.
    const bool ok = bench::awaitDone(downloads->startVodDownload(QStringLiteral("mp4"), movie, url));
    const double seconds = timer.elapsed() / 1000.0;
    stall.stop();
    sampler.stop();
    const long rssPeak = bench::highWaterRssKiB();

    // One download was started in a fresh storage directory, so the first entry is its record.
    const auto record = downloads->state().isEmpty() ? std::nullopt : std::optional(downloads->state().first());
    QTextStream out(stdout);
    out << "transfer: " << (ok && record ? record->status : QStringLiteral("error")) << ", "
        << (record ? record->receivedBytes : 0) << " of " << bytes << " bytes\n";
    out << QStringLiteral("in-app: %1 s, %2 MB/s (one truncation at %3 MB and its resume)\n")
               .arg(seconds, 0, 'f', 2)
               .arg(megabytes / seconds, 0, 'f', 1)
               .arg(megabytes / 2);
    out << QStringLiteral("list patches: %1 (%2 per second)\n").arg(patches).arg(patches / seconds, 0, 'f', 2);
    out << QStringLiteral("record writes seen in the box: %1\n").arg(boxStamps.size());
    out << QStringLiteral("longest event-loop stall: %1 ms\n").arg(stall.stallMs(), 0, 'f', 1);
    out << QStringLiteral("resident memory: %1 MiB before, %2 MiB peak\n")
               .arg(rssBefore / 1024.0, 0, 'f', 1)
               .arg(rssPeak / 1024.0, 0, 'f', 1);
    out.flush();

    QProcess curl;
    // With -s and the body sent to /dev/null, the average speed in bytes per second is all that
    // reaches standard output, ready to be parsed as a number.
    curl.start(QStringLiteral("curl"),
        {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
            QStringLiteral("%{speed_download}"), url});
    // A curl that is missing, fails or needs more than ten minutes ends in the other branch and
    // does not affect the exit code.
    if (curl.waitForFinished(600000) && curl.exitCode() == 0) {
        const double speed = curl.readAllStandardOutput().trimmed().toDouble();
        out << QStringLiteral("curl: %1 MB/s\n").arg(speed / 1024 / 1024, 0, 'f', 1);
    } else {
        out << "curl: not available\n";
    }
    // The child sits in its event loop with no request to quit, so it is killed, then waited for
    // before the QProcess and the media directory are destroyed.
    server.kill();
    server.waitForFinished();
    return ok ? 0 : 1;
}
