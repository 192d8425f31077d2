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

// What a card stands for: the entries of one non-empty card key show as one card (the
// newest); an empty key is a card of its own. A movie folds into its variant group and a series
// entry into its show's group only when the entry is of the title its id names there: a member
// without a name (an index written before members kept theirs) and an entry whose name says
// nothing count as that title, an entry naming another title does not (another playlist's
// title reusing an id of the group is none of its copies). Without a movie index no movie
// folds; without a series index episodes fold by their series id.
QString continueWatchingCardKey(const QVariantMap &entry, const ContinueWatchingVariantIndex *movieIndex,
    const ContinueWatchingVariantIndex *seriesIndex);

// Keeps the first (newest) entry of each card key (continueWatchingCardKey); every other entry
// stays, in order.
QList<QVariantMap> collapseContinueWatchingCards(const QList<QVariantMap> &entries,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex);

} // namespace orvanel
