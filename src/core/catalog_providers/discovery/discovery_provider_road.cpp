/*
 * Builds the text that tells whether a cached discovery result still matches its inputs, and reads
 * the cache file's bytes.
 */
#include "core/catalog_providers/discovery/discovery_provider_road.h"

#include <QFile>
#include <QStringList>

namespace orvanel::discovery_road {

QString diskSignature(const QString &language, const QString &canonicalPath,
    const DiscoveryCategoryNames &categoryNames, const QString &historySignature)
{
    // A missing catalog file leaves both at zero, so the signature changes once the file appears.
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
    // Empty optional means the file could not be opened; an empty file gives empty bytes instead.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace orvanel::discovery_road
