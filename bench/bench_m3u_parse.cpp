// M3U parser benchmark: builds a large m3u_plus playlist (200,000+ entries) from the
// deterministic catalog generator, then parses it in a child process so that the peak memory
// belongs to the parse alone.
//
//   bench_m3u_parse [--keep FILE]     generate, parse, print the figures (FILE keeps the playlist)
//   bench_m3u_parse --parse FILE      parse FILE only (the child's mode)

#include "catalog_generator.h"

#include "core/catalog/m3u_parser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    }
    return 0;
}

long currentRssKiB()
{
    return statusKiB("VmRSS:");
}

// VmHWM, not getrusage: a child started by fork and exec inherits its parent's ru_maxrss.
long peakRssKiB()
{
    return statusKiB("VmHWM:");
}

qint64 threadCpuUs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// SHA-256 over every record's JSON in playlist order (a series followed by its episodes), then
// the three category lists: any change in what the parser makes shows up here.
QByteArray outputDigest(const orvanel::M3uCatalog &catalog, const QList<orvanel::M3uItemRef> &order)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&](const QByteArray &json) {
        hash.addData(json);
        hash.addData(QByteArrayView("\n"));
    };
    for (const orvanel::M3uItemRef &ref : order) {
        switch (ref.kind) {
        case orvanel::M3uItemRef::Kind::live:
            add(catalog.live.at(ref.index).toJson());
            break;
        case orvanel::M3uItemRef::Kind::movie:
            add(catalog.movies.at(ref.index).toJson());
            break;
        case orvanel::M3uItemRef::Kind::series:
            add(catalog.series.at(ref.index).series.toJson());
            for (const orvanel::Season &season : catalog.series.at(ref.index).seasons) {
                for (const orvanel::Episode &episode : season.episodes)
                    add(episode.toJson());
            }
            break;
        }
    }
    for (const auto *categories : {&catalog.liveCategories, &catalog.vodCategories, &catalog.seriesCategories}) {
        for (const orvanel::Category &category : *categories)
            add(category.toJson());
    }
    return hash.result().toHex();
}

int parseOnly(const QString &path, int threads)
{
    QTextStream out(stdout);
    const long startKiB = currentRssKiB();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out << "cannot read " << path << "\n";
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const long loadedKiB = currentRssKiB();

    // The first run alone sets the peak; the later runs only time the parse.
    std::vector<qint64> runs;
    std::vector<qint64> cpuRuns;
    qsizetype items = 0;
    long peakKiB = 0;
    QByteArray digest;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuUs();
        QList<orvanel::M3uItemRef> order;
        const orvanel::M3uCatalog catalog = orvanel::parseM3uPlaylistUtf8(bytes, &order, threads);
        runs.push_back(timer.nsecsElapsed() / 1000);
        cpuRuns.push_back(threadCpuUs() - cpuStart);
        if (run == 0) {
            peakKiB = peakRssKiB();
            items = catalog.live.size() + catalog.movies.size();
            for (const auto &info : catalog.series) {
                for (const auto &season : info.seasons)
                    items += season.episodes.size();
            }
            digest = outputDigest(catalog, order);
        }
    }
    std::sort(runs.begin(), runs.end());
    std::sort(cpuRuns.begin(), cpuRuns.end());
    const double fileMiB = bytes.size() / 1048576.0;
    out << "items " << items << "\n";
    out << "output digest " << digest << "\n";
    out << "parse wall best " << runs.front() / 1000.0 << " ms, median " << runs[runs.size() / 2] / 1000.0
        << " ms; cpu best " << cpuRuns.front() / 1000.0 << " ms, median " << cpuRuns[cpuRuns.size() / 2] / 1000.0
        << " ms\n";
    out << "rss before reading " << startKiB / 1024.0 << " MiB, file loaded " << loadedKiB / 1024.0 << " MiB, peak "
        << peakKiB / 1024.0 << " MiB\n";
    out << "parse memory (peak - file loaded) " << (peakKiB - loadedKiB) / 1024.0
        << " MiB = " << (peakKiB - loadedKiB) / 1024.0 / fileMiB << "x the file\n";
    out << "with the file bytes (peak - before reading) " << (peakKiB - startKiB) / 1024.0
        << " MiB = " << (peakKiB - startKiB) / 1024.0 / fileMiB << "x the file\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.first() == QLatin1String("--parse"))
        return parseOnly(
            args.at(1), args.size() >= 4 && args.at(2) == QLatin1String("--threads") ? args.at(3).toInt() : 0);

    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    orvanel::testing::CatalogGeneratorOptions options;
    options.channels = 40000;
    options.movies = 120000;
    options.series = 6000;
    const auto catalog = orvanel::testing::generateCatalog(options);
    const QByteArray playlist = catalog.m3uPlaylist(
        QStringLiteral("http://provider.test:8080"), QStringLiteral("viewer"), QStringLiteral("s3cret"));
    const qsizetype entries = playlist.count("#EXTINF");
    out << "generated " << entries << " entries, " << playlist.size() / 1048576.0 << " MiB in " << timer.elapsed()
        << " ms\n";
    out.flush();

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.m3u"));
    if (args.size() == 2 && args.first() == QLatin1String("--keep"))
        path = args.at(1);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(playlist) != playlist.size()) {
        out << "cannot write " << path << "\n";
        return 1;
    }
    file.close();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--parse"), path});
    child.waitForFinished(-1);
    return child.exitCode();
}
