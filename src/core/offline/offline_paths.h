#pragma once

// Where downloaded media may live. The player opens a local file only when it lies inside one
// of these folders, compared as canonical paths so that "..", symlinks and look-alike prefixes
// ("offline_media2") never pass.

#include <QString>

#include <optional>

namespace orvanel {

// "<application support>/offline_media", created when missing; empty when no
// application-support folder is known.
QString defaultOfflineMediaRootPath();

// The custom folder (trimmed) when set, else the default root; created when missing.
QString offlineMediaRootPath(const std::optional<QString> &customDirectory);

// True when `path` (resolved) equals `root` (resolved) or lies below it.
bool isPathWithinOfflineRoot(const QString &path, const QString &root);

// True when the path lies within the default root, or within the custom folder when one is set.
bool isPathUnderAnyOfflineRoot(const QString &path, const std::optional<QString> &customDirectory);

// True when the path is not empty and names an existing regular file; any error gives false.
bool offlineLocalMediaFileExists(const QString &path);

} // namespace orvanel
