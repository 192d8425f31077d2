// Playlist refresh benchmark. The stand-ins run in this process; each refresh runs in a child
// process with its own storage folder, so its wall time, peak memory and event-loop stalls are
// its own.
//
// 1. Xtream: a provider of 200 movie categories x 1,000 movies, 50,000 channels and 20,000
//    series (each kind dealt over 200 categories), every player API answer held back 5 ms.
//    Two runs into the same folder: the first writes and builds everything, the second finds
//    every kind unchanged and must skip every build. Reported: wall time, peak memory above the
//    child's idle start, the longest gap of a 10 ms timer probe (UI stall) and the builds run.
// 2. M3U: a generated playlist of about 500,000 entries, refreshed twice: download, parse and
//    write times (from the progress steps), the build time, peak memory, and the unchanged run.
// 3. 1,000,000 movie rows: compact JSON lines, the catalog writer (hash + buffered write), the
//    hash alone and a plain file write of the same bytes, in MB/s.
//
//   bench_playlist_refresh [--scale F] [--only xtream|m3u|lines]
//                                                       everything, or one part (F shrinks every count)
//   bench_playlist_refresh --xtream-client BASE DIR     one Xtream refresh (child)
//   bench_playlist_refresh --m3u-client URL DIR         one M3U refresh (child)

#include "bench_support.h"
#include "catalog_generator.h"
#include "m3u_host.h"
#include "xtream_stand_in.h"

#include "core/api/xtream_service.h"
#include "core/refresh/m3u_refresh.h"
#include "core/refresh/xtream_refresh.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/local_storage.h"
#include "core/utils/http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace orvanel;
using namespace orvanel::bench;

namespace {

const QString kProfile = QStringLiteral("bench");

// The same probe on an idle event loop for 800 ms: what the machine's scheduling alone costs.
double idleStallMs()
{
    StallProbe idle(10);
    idle.start();
    QEventLoop pause;
    QTimer::singleShot(800, &pause, &QEventLoop::quit);
    pause.exec();
    idle.stop();
    return idle.stallMs();
}

int g_builds = 0;
int g_unchanged = 0;
QtMessageHandler g_previousHandler = nullptr;

void countRefreshLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "orvanel.refresh") == 0) {
        g_builds += message.startsWith(QLatin1String("[CATALOG] build ")) ? 1 : 0;
        g_unchanged += message.contains(QLatin1String(" unchanged: skipping canonical build")) ? 1 : 0;
        return;
    }
    if (context.category && qstrcmp(context.category, "orvanel.gate") == 0)
        return;
    g_previousHandler(type, context, message);
}

// A child's set-up: its log filter and the storage in its folder; none (reported) on failure.
std::unique_ptr<LocalStorage> openChildStorage(const QString &dir, QTextStream &out)
{
    g_previousHandler = qInstallMessageHandler(countRefreshLines);
    LocalStorageInitOptions init;
    init.appSupportDir = dir;
    init.secrets = std::make_shared<InMemorySecretService>(false);
    QString error;
    if (!awaitDone(LocalStorage::init(init), &error)) {
        out << "failed: " << error << "\n";
        return nullptr;
    }
    return std::make_unique<LocalStorage>();
}

int runXtreamClient(const QString &baseUrl, const QString &dir)
{
    QTextStream out(stdout);
    std::unique_ptr<LocalStorage> storage = openChildStorage(dir, out);
    if (!storage)
        return 1;
    QString error;
    const Credential credential
        = Credential::fromXtreamInput(baseUrl, QStringLiteral("demo"), QStringLiteral("orvanel"));
    awaitDone(storage->saveCredential(credential, kProfile), &error);
    const long baseKiB = currentRssKiB();
    const double idleMs = idleStallMs();

    XtreamRefreshInputs in;
    in.preferences = CatalogProfilePreferences {};
    in.diskStore = CatalogDiskStore(dir);
    in.profileId = kProfile;
    in.service = std::make_shared<XtreamService>(std::make_shared<XtreamClient>(credential.baseUrl()), credential);
    in.storage = storage.get();
    // Resident memory as each kind starts and as saving starts.
    QStringList memory;
    in.hooks.onProgress = [&memory](double, const QString &label) {
        if (!label.contains(u'/'))
            memory.append(
                QStringLiteral("%1:%2").arg(label.section(u' ', 1, 1).remove(u'.')).arg(currentRssKiB() / 1024));
    };
    StallProbe probe(10);
    probe.start();
    QElapsedTimer timer;
    timer.start();
    auto changed = await(_refreshXtreamPlaylistCache(std::move(in)), &error);
    const qint64 ms = timer.elapsed();
    probe.stop();
    if (!changed) {
        out << "failed: " << error << "\n";
        return 1;
    }
    out << "RESULT ms=" << ms << " stall_ms=" << probe.stallMs() << " stall_at_ms=" << probe.longestEndMs()
        << " idle_stall_ms=" << idleMs << " base_mib=" << baseKiB / 1024.0 << " peak_mib=" << highWaterRssKiB() / 1024.0
        << " changed=" << changed->size() << " builds=" << g_builds << " unchanged=" << g_unchanged
        << " rss_mib=" << memory.join(u',') << "\n";
    storage.reset();
    LocalStorage::closeSharedStore();
    return 0;
}

int runM3uClient(const QString &url, const QString &dir)
{
    QTextStream out(stdout);
    std::unique_ptr<LocalStorage> storage = openChildStorage(dir, out);
    if (!storage)
        return 1;
    QString error;
    const long baseKiB = currentRssKiB();
    const double idleMs = idleStallMs();
    QElapsedTimer timer;
    // When each progress step began: 0.03 download, 0.35 parse, 0.5 write, 0.6 builds, 0.97 save.
    QList<QPair<double, qint64>> steps;
    M3uRefreshInputs in;
    in.preferences = CatalogProfilePreferences {};
    in.fingerprint = QStringLiteral("m3u|") + url;
    in.diskStore = CatalogDiskStore(dir);
    in.hooks.onProgress = [&](double value, const QString &) { steps.append({value, timer.elapsed()}); };
    in.m3uUrl = url;
    in.profileId = kProfile;
    in.storage = storage.get();
    StallProbe probe(10);
    probe.start();
    timer.start();
    auto changed = await(refreshM3uPlaylistCache(std::move(in)), &error);
    const qint64 ms = timer.elapsed();
    probe.stop();
    if (!changed) {
        out << "failed: " << error << "\n";
        return 1;
    }
    const auto at = [&steps, ms](double value) {
        for (const auto &[step, when] : steps) {
            if (qFuzzyCompare(step, value))
                return when;
        }
        return ms;
    };
    QStringList marks;
    for (const auto &[step, when] : steps)
        marks.append(QStringLiteral("%1@%2").arg(step).arg(when));
    out << "RESULT ms=" << ms << " steps=" << marks.join(u',') << " download_ms=" << at(0.35) - at(0.03)
        << " parse_ms=" << at(0.5) - at(0.35) << " write_ms=" << (*changed ? at(0.6) : at(0.97)) - at(0.5)
        << " build_ms=" << (*changed ? at(0.97) - at(0.6) : 0) << " stall_ms=" << probe.stallMs()
        << " stall_at_ms=" << probe.longestEndMs() << " idle_stall_ms=" << idleMs << " base_mib=" << baseKiB / 1024.0
        << " peak_mib=" << highWaterRssKiB() / 1024.0 << " changed=" << (*changed ? 1 : 0) << "\n";
    storage.reset();
    LocalStorage::closeSharedStore();
    return 0;
}

// Keeps the event loop of this (stand-in) process turning while a child runs.
QString childWhileServing(const QStringList &args)
{
    QEventLoop loop;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(QCoreApplication::applicationFilePath(), args);
    loop.exec();
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression result(QStringLiteral("RESULT (.*)"));
    const QRegularExpressionMatch match = result.match(output);
    return match.hasMatch() ? match.captured(1).trimmed() : QStringLiteral("failed: ") + output.trimmed();
}

double mbPerSecond(qint64 bytes, qint64 ns)
{
    return ns > 0 ? bytes / 1e6 / (ns / 1e9) : 0.0;
}

void jsonAndSignatureThroughput(QTextStream &out, int rows)
{
    QList<Movie> movies;
    movies.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        Movie movie;
        movie.streamId = 100000 + i;
        movie.name = QStringLiteral("FR | Le Voyage Silencieux %1 (2019) 1080p MULTI").arg(i);
        movie.streamIcon = QStringLiteral("http://127.0.0.1:18480/images/poster/%1.svg").arg(100000 + i);
        movie.categoryId = QString::number(i % 200 + 1);
        movie.containerExtension = QStringLiteral("mkv");
        movie.rating = 6.5;
        movie.year = QStringLiteral("2019");
        movie.genre = QStringLiteral("Drame");
        movies.append(std::move(movie));
    }
    QElapsedTimer timer;
    timer.start();
    QList<QByteArray> lines;
    lines.reserve(rows);
    qint64 bytes = 0;
    for (const Movie &movie : std::as_const(movies)) {
        lines.append(movie.toJson());
        bytes += lines.constLast().size() + 1;
    }
    const qint64 jsonNs = timer.nsecsElapsed();

    QTemporaryDir dir;
    timer.restart();
    std::uint64_t hash = CatalogDiskWriter::kHashOffsetBasis;
    for (const QByteArray &line : std::as_const(lines))
        hash = CatalogDiskWriter::mixUtf8(hash, line);
    const qint64 hashNs = timer.nsecsElapsed();

    timer.restart();
    std::unique_ptr<CatalogDiskWriter> writer = CatalogDiskWriter::open(dir.filePath(QStringLiteral("movies.jsonl")));
    writer->addAll(lines);
    writer->finishTemporary();
    writer->publish();
    const qint64 writerNs = timer.nsecsElapsed();

    timer.restart();
    QFile plain(dir.filePath(QStringLiteral("plain.jsonl")));
    if (plain.open(QIODevice::WriteOnly)) {
        QByteArray buffer;
        for (const QByteArray &line : std::as_const(lines)) {
            buffer.append(line).append('\n');
            if (buffer.size() >= (1 << 20)) {
                plain.write(buffer);
                buffer.clear();
            }
        }
        plain.write(buffer);
        plain.close();
    }
    const qint64 plainNs = timer.nsecsElapsed();
    out << "rows " << rows << ", " << bytes / 1e6 << " MB of lines (hash " << Qt::hex << hash << Qt::dec << ")\n"
        << "  compact JSON lines: " << mbPerSecond(bytes, jsonNs) << " MB/s (" << jsonNs / 1'000'000 << " ms)\n"
        << "  content hash alone: " << mbPerSecond(bytes, hashNs) << " MB/s (" << hashNs / 1'000'000 << " ms)\n"
        << "  catalog writer (hash + write): " << mbPerSecond(bytes, writerNs) << " MB/s (" << writerNs / 1'000'000
        << " ms)\n"
        << "  plain file write: " << mbPerSecond(bytes, plainNs) << " MB/s (" << plainNs / 1'000'000 << " ms)\n";
}

int runAll(double scale, const QString &only)
{
    QTextStream out(stdout);
    const auto scaled = [scale](int n) { return std::max(1, static_cast<int>(n * scale)); };

    const auto wanted = [&only](const char *part) { return only.isEmpty() || only == QLatin1String(part); };
    if (wanted("xtream")) {
        // 1. Xtream.
        testing::CatalogGeneratorOptions xtreamOptions;
        xtreamOptions.channels = scaled(50'000);
        xtreamOptions.movies = scaled(200'000);
        xtreamOptions.series = scaled(20'000);
        xtreamOptions.categories = 200;
        QElapsedTimer timer;
        timer.start();
        testing::XtreamStandIn xtream(testing::generateCatalog(xtreamOptions));
        xtream.setFault(QStringLiteral("/player_api.php"), testing::FaultSwitch::delayed(5));
        if (!xtream.listen()) {
            out << "stand-in did not listen\n";
            return 1;
        }
        out << "Xtream provider: " << xtreamOptions.channels << " channels, " << xtreamOptions.movies << " movies, "
            << xtreamOptions.series << " series, 200 categories each, 5 ms per answer (made in " << timer.elapsed()
            << " ms)\n";
        out.flush();
        {
            QTemporaryDir dir;
            const QStringList args {QStringLiteral("--xtream-client"), xtream.serverUrl(), dir.path()};
            out << "  first run:  " << childWhileServing(args) << "\n";
            out.flush();
            out << "  second run: " << childWhileServing(args) << "\n";
            out.flush();
        }
    }

    if (wanted("m3u")) {
        // 2. M3U.
        testing::CatalogGeneratorOptions m3uOptions;
        m3uOptions.channels = scaled(150'000);
        m3uOptions.movies = scaled(250'000);
        m3uOptions.series = scaled(8'000);
        testing::M3uHost host(testing::generateCatalog(m3uOptions));
        if (!host.listen()) {
            out << "M3U host did not listen\n";
            return 1;
        }
        {
            // The host makes its playlist text on the first request; make it before timing.
            QTemporaryDir dir;
            const QString url = host.playlistUrl();
            QString error;
            HttpClient warm;
            const auto warmed = await(warm.get(QUrl(url)), &error);
            const qsizetype entries = warmed ? warmed->body.count("#EXTINF") : 0;
            out << "M3U playlist: " << entries << " entries, " << (warmed ? warmed->body.size() / 1048576.0 : 0)
                << " MiB\n";
            out.flush();
            const QStringList args {QStringLiteral("--m3u-client"), url, dir.path()};
            out << "  first run:  " << childWhileServing(args) << "\n";
            out.flush();
            out << "  second run: " << childWhileServing(args) << "\n";
            out.flush();
        }
    }

    if (wanted("lines")) {
        out << "Compact JSON lines and content signatures:\n";
        jsonAndSignatureThroughput(out, scaled(1'000'000));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--xtream-client"))
        return runXtreamClient(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("--m3u-client"))
        return runM3uClient(args[1], args[2]);
    const qsizetype scaleAt = args.indexOf(QStringLiteral("--scale"));
    const double scale = scaleAt >= 0 && scaleAt + 1 < args.size() ? args[scaleAt + 1].toDouble() : 1.0;
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args[onlyAt + 1] : QString();
    return runAll(scale > 0 ? scale : 1.0, only);
}
