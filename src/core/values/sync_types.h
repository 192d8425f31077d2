#pragma once

// The item kinds and numbers of the account's synchronised lists.

#include <QString>

#include <optional>

namespace orvanel {

namespace sync_types {
// "live", "vod", "movie" or "series".
bool isValidSyncType(const QString &type);
// "movie" becomes "vod"; anything else unchanged.
QString toBackendSyncType(const QString &type);
// "vod" becomes "movie"; anything else unchanged.
QString fromBackendSyncType(const QString &type);
// A decimal integer, surrounding white space and a sign allowed; none otherwise.
std::optional<qint64> parseInteger(const QString &text);
} // namespace sync_types

} // namespace orvanel
