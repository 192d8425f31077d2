/*
 * Builds the folders downloads are kept in and decides whether a path lies inside one of them. The
 * two root functions return clean absolute paths with symlinks left in; isPathWithinOfflineRoot
 * resolves root and path itself before comparing. An empty root is how a missing
 * application-support folder is reported, and nothing counts as inside it.
 */
#include "core/offline/offline_paths.h"

#include "core/storage/local_storage.h"

#include <QDir>
#include <QFileInfo>

namespace orvanel {

namespace {

// The canonical form of a folder that exists (created when missing), else empty.
QString canonicalFolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace

QString defaultOfflineMediaRootPath()
{
    const std::optional<QString> support = LocalStorage::applicationSupportPath();
    if (!support || support->isEmpty())
        return {};
    const QString root = QDir(*support).filePath(QStringLiteral("offline_media"));
    QDir().mkpath(root);
    return QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

QString offlineMediaRootPath(const std::optional<QString> &customDirectory)
{
    const QString custom = customDirectory.value_or(QString()).trimmed();
    if (custom.isEmpty())
        return defaultOfflineMediaRootPath();
    QDir().mkpath(custom);
    return QDir::cleanPath(QFileInfo(custom).absoluteFilePath());
}

bool isPathWithinOfflineRoot(const QString &path, const QString &root)
{
    // Creates a missing root as a side effect, because a folder that does not exist has no
    // canonical path to compare with.
    const QString canonicalRoot = canonicalFolder(root);
    if (canonicalRoot.isEmpty() || path.trimmed().isEmpty())
        return false;
    // A file that does not exist has no canonical path: resolve its folder instead, so a
    // missing download inside the root still counts as inside.
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty()) {
        // The parent folder has to exist; otherwise nothing can be resolved and the path counts as
        // outside.
        const QString folder = info.absoluteDir().canonicalPath();
        if (folder.isEmpty())
            return false;
        resolved = QDir(folder).filePath(info.fileName());
    }
    if (resolved == canonicalRoot)
        return true;
    // The slash keeps "/a/offline_media2/x" from matching root "/a/offline_media". A root that
    // already ends in one, such as "/", must not get a second.
    const QString prefix = canonicalRoot.endsWith(u'/') ? canonicalRoot : canonicalRoot + u'/';
    return resolved.startsWith(prefix);
}

bool isPathUnderAnyOfflineRoot(const QString &path, const std::optional<QString> &customDirectory)
{
    if (isPathWithinOfflineRoot(path, defaultOfflineMediaRootPath()))
        return true;
    // Without the empty test, a blank setting would fall back to the default root and repeat the
    // check above.
    const QString custom = customDirectory.value_or(QString()).trimmed();
    return !custom.isEmpty() && isPathWithinOfflineRoot(path, offlineMediaRootPath(custom));
}

bool offlineLocalMediaFileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

} // namespace orvanel
