// M3U parser benchmark: builds a large m3u_plus playlist (200,000+ entries) from the
// deterministic catalog generator, then parses it from the file in child processes (one thread,
// then all cores) so that the peak memory belongs to the parse alone, and checks that every
// entry point gives the same records as before.
//
//   bench_m3u_parse [--keep FILE]                           generate, parse, check, print the figures
//   bench_m3u_parse --parse FILE [--threads N [--expect D]]  parse FILE only (the child's mode)

#include "catalog_generator.h"

#include "core/catalog/m3u_parser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

qint64 cpuUs(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The child: parses FILE straight from disk (the way the app reads a downloaded playlist), so
// the whole memory growth belongs to the parse, file bytes included.
int parseOnly(const QString &path, int threads, const QByteArray &expectedDigest)
{
    QTextStream out(stdout);
    const long startKiB = currentRssKiB();
    const double fileMiB = QFileInfo(path).size() / 1048576.0;

    // The first run alone sets the peak; the later runs only time the parse.
    std::vector<qint64> runs;
    std::vector<qint64> cpuRuns;
    std::vector<qint64> mainRuns; // the calling thread's share: reading and settling in order
    qsizetype items = 0;
    long peakKiB = 0;
    QByteArray digest;
    for (int run = 0; run < 5; ++run) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            out << "cannot read " << path << "\n";
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = cpuUs(CLOCK_PROCESS_CPUTIME_ID);
        const qint64 mainStart = cpuUs(CLOCK_THREAD_CPUTIME_ID);
        QList<orvanel::M3uItemRef> order;
        const std::optional<orvanel::M3uCatalog> catalog = orvanel::parseM3uPlaylist(file, &order, threads);
        runs.push_back(timer.nsecsElapsed() / 1000);
        cpuRuns.push_back(cpuUs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
        mainRuns.push_back(cpuUs(CLOCK_THREAD_CPUTIME_ID) - mainStart);
        if (!catalog) {
            out << "read error: " << file.errorString() << "\n";
            return 1;
        }
        if (run == 0) {
            peakKiB = peakRssKiB();
            items = catalog->live.size() + catalog->movies.size();
            for (const auto &info : catalog->series) {
                for (const auto &season : info.seasons)
                    items += season.episodes.size();
            }
            digest = outputDigest(*catalog, order);
        }
    }
    std::sort(runs.begin(), runs.end());
    std::sort(cpuRuns.begin(), cpuRuns.end());
    std::sort(mainRuns.begin(), mainRuns.end());
    out << "  threads " << (threads > 0 ? QString::number(threads) : QStringLiteral("all")) << ": " << items
        << " items; wall best " << runs.front() / 1000.0 << " ms, median " << runs[runs.size() / 2] / 1000.0
        << " ms; CPU best " << cpuRuns.front() / 1000.0 << " ms (calling thread " << mainRuns.front() / 1000.0
        << " ms); memory growth " << (peakKiB - startKiB) / 1024.0
        << " MiB = " << (peakKiB - startKiB) / 1024.0 / fileMiB << "x the file\n";
    if (!expectedDigest.isEmpty()) {
        const bool same = digest == expectedDigest;
        out << "  output " << (same ? "identical to" : "DIFFERS from") << " the earlier parser's (" << digest << ")\n";
        return same ? 0 : 3;
    }
    out << "  output digest " << digest << "\n";
    return 0;
}

} // namespace

// SHA-256 of outputDigest for the playlist below, taken from the line-at-a-time parser the
// piecewise one replaced: every path and thread count must still give exactly this.
constexpr char kExpectedDigest[] = "c58b47076034d8d39d0ec324f7d0d175ee3066213dc1c7cb7a97bb758548ce8e";

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.first() == QLatin1String("--parse")) {
        const int threads = args.size() >= 4 && args.at(2) == QLatin1String("--threads") ? args.at(3).toInt() : 0;
        return parseOnly(args.at(1), threads, args.size() >= 6 ? args.at(5).toLatin1() : QByteArray());
    }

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
    auto write = [&](const QString &to, const QByteArray &bytes) {
        QFile file(to);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            out << "cannot write " << to << "\n";
            return false;
        }
        return true;
    };
    if (!write(path, playlist))
        return 1;
    int failures = 0;
    auto parse = [&](const QString &file, int threads) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--parse"), file, QStringLiteral("--threads"), QString::number(threads),
                QStringLiteral("--expect"), QString::fromLatin1(kExpectedDigest)});
        child.waitForFinished(-1);
        failures += child.exitCode() != 0;
    };
    out << "LF playlist:\n";
    out.flush();
    parse(path, 1);
    parse(path, 0);

    // The same entries with CRLF and with CR-only line breaks: pieces are cut at different bytes.
    for (const char *breaks : {"\r\n", "\r"}) {
        QByteArray other = playlist;
        other.replace("\n", breaks);
        const QString otherPath = dir.filePath(QStringLiteral("breaks.m3u"));
        if (!write(otherPath, other))
            return 1;
        out << (qstrlen(breaks) == 2 ? "CRLF" : "CR") << " playlist:\n";
        out.flush();
        parse(otherPath, 0);
    }

    // The UTF-16 and in-memory UTF-8 entry points.
    QList<orvanel::M3uItemRef> textOrder;
    const orvanel::M3uCatalog fromText = orvanel::parseM3uPlaylist(QString::fromUtf8(playlist), &textOrder);
    QList<orvanel::M3uItemRef> bytesOrder;
    const orvanel::M3uCatalog fromBytes = orvanel::parseM3uPlaylistUtf8(playlist, &bytesOrder);
    const bool textSame = outputDigest(fromText, textOrder) == kExpectedDigest;
    const bool bytesSame = outputDigest(fromBytes, bytesOrder) == kExpectedDigest;
    out << "from UTF-16 text: output " << (textSame ? "identical" : "DIFFERS") << "; from UTF-8 bytes: output "
        << (bytesSame ? "identical" : "DIFFERS") << "\n";
    failures += !textSame + !bytesSame;
    return failures == 0 ? 0 : 1;
}
