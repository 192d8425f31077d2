/*
 * Fills a sibling file under a name of its own, closes it and renames it over the target, giving
 * up with false at the first step that fails.
 */
#include "core/storage/catalog_disk/derived_cache_file.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace orvanel {

bool writeDerivedCacheFile(const QString &path, const QByteArray &bytes)
{
    // The process id keeps processes apart and this number keeps calls within one apart; only
    // uniqueness matters, so relaxed ordering is enough.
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
    // QFile::rename refuses an existing target, while rename(2) replaces it.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace orvanel
