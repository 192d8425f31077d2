// Box store figures: write throughput of 100,000 small history-like entries (one
// transaction each, as the storage writes them, and in one batch), one 50 MB value, the
// time to open the store again with all of it, and the memory the open store holds.
//
//   bench_box_store [folder]   (default: a temporary folder, removed afterwards)
//
// The reading half runs in a fresh process (`--read <database>`), so the open time and the
// memory figures are those of a start of the application (the file is in the page cache).

#include "core/storage/boxes/box_store.h"
#include "core/storage/boxes/secret_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace orvanel;

namespace {
// The printed labels spell out 50,000 and 100,000, and the two write loops each take half of this
// count, so a change here needs the labels changed too.
constexpr int kEntries = 100000;
// Used as a character count for a QString, which holds two bytes per character: 52,428,800
// characters take about 100 MB in memory. The throughput line in main() repeats the 50 as a
// literal.
constexpr qsizetype kLargeBytes = 50 * 1024 * 1024;

// Resident memory of this process in kB, or -1 where /proc/self/status can't be opened or has no
// VmRSS line. Callers print differences, so two failed readings show as 0.
long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the whole text is read at once instead of looping
    // until atEnd().
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:   12345 kB" loses its six-character label, is trimmed to "12345 kB" and split at
        // the space, giving 12345.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The entry depends only on i, so runs store the same data. For i = 250 the type is "movie" (250 %
// 3 is 1), the id 100250 and the progress 0.5.
QVariantMap historyEntry(int i)
{
    return QVariantMap {
        {QStringLiteral("type"), i % 3 ? QStringLiteral("movie") : QStringLiteral("series")},
        {QStringLiteral("id"), qlonglong(100000 + i)},
        {QStringLiteral("name"), QStringLiteral("Title number %1").arg(i)},
        {QStringLiteral("poster"), QStringLiteral("https://img.example/%1.jpg").arg(i)},
        {QStringLiteral("progress"), (i % 100) / 100.0},
        {QStringLiteral("lastPositionMs"), qlonglong(i) * 1000},
        {QStringLiteral("durationMs"), qlonglong(5400000)},
        {QStringLiteral("timestamp"), qlonglong(1767225600000LL + i)},
    };
}

// Adding 100000 keeps the number at six digits for every i below kEntries, so all keys have equal
// length and none repeats.
QString key(int i)
{
    return QStringLiteral("3f2b8c1e-8a4d-4c7b-9e2f-0a1b2c3d4e5f|movie_%1").arg(100000 + i);
}

void print(const char *label, double value, const char *unit)
{
    std::printf("%-46s %12.1f %s\n", label, value, unit);
    // The reader process writes to the same output, so buffered lines must be out before it starts
    // or the order could be mixed up.
    std::fflush(stdout);
}
} // namespace

int readBack(const QString &path);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--read")
        return readBack(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString path = folder + QStringLiteral("/bench/boxes.sqlite");
    // Entries left by an earlier run in a given folder would distort the write times and the
    // database size.
    QFile::remove(path);
    auto cipher = std::make_shared<const ValueCipher>(QByteArray(32, 'b'));

    {
        // The store lives only in this block, so it goes out of scope before the file is measured
        // and the reader opens it.
        auto store = BoxStore::open(path, cipher);
        Box &history = store->openBox(QStringLiteral("watch_history"));
        QElapsedTimer timer;
        timer.start();
        // Building the key and the entry is part of this time, while the batch below is built
        // before its timer restarts.
        for (int i = 0; i < kEntries / 2; ++i)
            history.putNow(key(i), historyEntry(i));
        const double singleMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        print("write 50,000 entries, one transaction each", (kEntries / 2) / (singleMs / 1000.0), "entries/s");

        QList<QPair<QString, QVariant>> batch;
        for (int i = kEntries / 2; i < kEntries; ++i)
            batch.append({key(i), historyEntry(i)});
        timer.restart();
        history.putAllNow(batch);
        const double batchMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        print("write 50,000 entries in one transaction", (kEntries / 2) / (batchMs / 1000.0), "entries/s");

        QString large(kLargeBytes, QLatin1Char('x'));
        Box &cache = store->openBox(QStringLiteral("playlist_catalog_cache"));
        timer.restart();
        cache.putNow(QStringLiteral("p|vod_movies"), QVariantMap {{QStringLiteral("items"), large}});
        const double largeMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        print("write one 50 MB value", largeMs, "ms");
        print("  throughput", 50.0 / (largeMs / 1000.0), "MB/s");
    }
    print("database size", static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0), "MB");

    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedChannels);
    reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), path});
    // -1 waits without a time limit. The temporary folder must also outlast the reader, as it is
    // deleted when main() returns.
    reader.waitForFinished(-1);
    return reader.exitCode();
}

int readBack(const QString &path)
{
    // The key bytes must match those in main(), which wrote the values.
    auto cipher = std::make_shared<const ValueCipher>(QByteArray(32, 'b'));
    // Taken before the store opens, as the baseline for every memory figure below.
    const long rssBefore = rssKb();
    QElapsedTimer timer;
    timer.start();
    auto store = BoxStore::open(path, cipher);
    Box &history = store->openBox(QStringLiteral("watch_history"));
    const double openMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    print("open the store with 100,000 keys", openMs, "ms");
    print("  keys loaded", static_cast<double>(history.size()), "");
    print("  memory held by the open store", static_cast<double>(rssKb() - rssBefore) / 1024.0, "MB");

    timer.restart();
    // The first pass adds each id and the second subtracts it, so 0 means both agree. The sum
    // reaches 14,999,950,000, too large for 32 bits.
    qint64 checksum = 0;
    for (const QString &k : history.keys())
        checksum += history.get(k)->toMap().value(QStringLiteral("id")).toLongLong();
    print("read back every entry (first decode)", static_cast<double>(timer.nsecsElapsed()) / 1e6, "ms");
    timer.restart();
    for (const QString &k : history.keys())
        checksum -= history.get(k)->toMap().value(QStringLiteral("id")).toLongLong();
    print("read back every entry again (decoded)", static_cast<double>(timer.nsecsElapsed()) / 1e6, "ms");
    print("  memory with every entry decoded", static_cast<double>(rssKb() - rssBefore) / 1024.0, "MB");
    timer.restart();
    // Every key starts with this prefix, so the scan must return all kEntries keys.
    const QStringList prefix = history.keysWithPrefix(QStringLiteral("3f2b8c1e-8a4d-4c7b-9e2f-0a1b2c3d4e5f|"));
    print("prefix scan of 100,000 keys", static_cast<double>(timer.nsecsElapsed()) / 1e6, "ms");

    timer.restart();
    Box &cache = store->openBox(QStringLiteral("playlist_catalog_cache"));
    const auto large = cache.get(QStringLiteral("p|vod_movies"));
    print("open and read back the 50 MB value", static_cast<double>(timer.nsecsElapsed()) / 1e6, "ms");
    print("  memory with the large value", static_cast<double>(rssKb() - rssBefore) / 1024.0, "MB");

    // A missing large value fails the check before it is dereferenced. Its length is compared, not
    // its content.
    const bool ok = checksum == 0 && prefix.size() == kEntries && large
        && large->toMap().value(QStringLiteral("items")).toString().size() == kLargeBytes;
    std::printf("%s\n", ok ? "read-back check: ok" : "read-back check: FAILED");
    return ok ? 0 : 1;
}
