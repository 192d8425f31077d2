#pragma once

// A profile's derived cache file (discovery rails, home genre rails), replaced in one step.

#include <QByteArray>
#include <QString>

namespace orvanel {

// Writes through a temporary file of its own (`<path>.<pid>-<n>.tmp`, which pruning and profile
// removal count as the profile's) and renames it over `path` with rename(2), so overlapping
// writers never fill the same file and a reader sees the old file or the new one. False on any
// error, with the temporary file removed.
bool writeDerivedCacheFile(const QString &path, const QByteArray &bytes);

} // namespace orvanel
