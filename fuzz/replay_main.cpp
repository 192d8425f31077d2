// The normal build's form of a fuzz target: runs every file of the given corpus folders (or
// files) through the target once, in name order, and fails when one takes too long.

#include "fuzz_support.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

// Far above the fuzzer's 1 s per input: the replay also runs under sanitizers on a loaded CI.
constexpr qint64 kSlowInputMs = 10'000;

QStringList inputFiles(const QString &path)
{
    QStringList files;
    if (QFileInfo(path).isDir()) {
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    } else {
        files.append(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files += inputFiles(QString::fromLocal8Bit(argv[i]));
    if (files.isEmpty()) {
        std::fprintf(stderr, "no corpus input given\n");
        return 2;
    }
    int slow = 0;
    qint64 slowest = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 2;
        }
        const QByteArray bytes = file.readAll();
        QElapsedTimer timer;
        timer.start();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), bytes.size());
        const qint64 ms = timer.elapsed();
        slowest = std::max(slowest, ms);
        if (ms > kSlowInputMs) {
            std::fprintf(stderr, "slow input (%lld ms): %s\n", static_cast<long long>(ms), qPrintable(path));
            ++slow;
        }
    }
    std::printf("replayed %lld inputs, slowest %lld ms\n", static_cast<long long>(files.size()),
        static_cast<long long>(slowest));
    return slow == 0 ? 0 : 1;
}
