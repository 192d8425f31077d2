#pragma once

// Which watch-history entries a continue-watching list shows, and how the several catalog
// copies of one title fold into one entry. Pure functions over the history's entry maps and
// the source variant indexes (id -> its group, a JSON array of member objects with "id").

#include "core/storage/catalog_disk/catalog_disk_readers.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanel {

using ContinueWatchingVariantIndex = QHash<std::int64_t, CatalogVariantGroup>;

// A real name (not blank, not the entry's placeholder), else a usable id (series: series id).
bool _isContinueWatchingIdentifiable(const QVariantMap &entry);
// Identifiable, and a series entry, or a progress from 0.01 up to below 0.95 (NaN: hidden).
bool isContinueWatchingVisible(const QVariantMap &entry);

// The smallest positive id of the id's group (of two or more members), else the id itself.
qint64 continueWatchingGroupKey(qint64 id, const ContinueWatchingVariantIndex &index);
// The id and every positive member id of its group; the id alone without a group. Never empty.
QSet<qint64> continueWatchingGroupIds(qint64 id, const ContinueWatchingVariantIndex *index);

// A group key function; the series one may answer none, which stands for the id itself.
using ContinueWatchingKeyFn = std::function<std::optional<qint64>(qint64 id)>;

// Keeps the first (newest) entry of each series group and, with a movie key function, of each
// movie group; every other entry stays, in order.
QList<QVariantMap> collapseContinueWatchingHistory(const QList<QVariantMap> &entries,
    const ContinueWatchingKeyFn &movieGroupKey, const ContinueWatchingKeyFn &seriesGroupKey);

} // namespace orvanel
