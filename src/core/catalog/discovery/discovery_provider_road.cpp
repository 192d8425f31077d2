#include "core/catalog/discovery/discovery_provider_road.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace orvanel::discovery_road {

QString diskSignature(const QString &language, const QString &canonicalPath,
    const DiscoveryCategoryNames &categoryNames, const QString &historySignature)
{
    qint64 size = 0;
    qint64 modified = 0;
    const QFileInfo info(canonicalPath);
    if (info.exists()) {
        size = info.size();
        modified = info.lastModified().toMSecsSinceEpoch();
    }
    return QStringList {QStringLiteral("v3"), language, QString::number(size), QString::number(modified),
        _discoveryCategoryNamesJson(categoryNames), historySignature}
        .join(u'|');
}

std::optional<QByteArray> readCacheFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writeCacheFile(const QString &path, const QByteArray &bytes)
{
    // One temporary name per write, so overlapping computations never fill the same file; the
    // name ends in ".tmp" after the cache's own name, which pruning counts as the profile's.
    static QAtomicInteger<quint64> counter;
    const QString temporary = path + u'.' + QString::number(QCoreApplication::applicationPid()) + u'-'
        + QString::number(counter.fetchAndAddRelaxed(1)) + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(temporary);
        return false;
    }
    file.close();
    // rename(2) replaces the cache in one step: a reader sees the old file or the new one.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace orvanel::discovery_road
