#pragma once

// Which watch-history entries a continue-watching list shows, and how the several catalog
// copies of one title fold into one entry. Pure functions over the history's entry maps and
// the source variant indexes (id -> its group, a JSON array of member objects with "id").

#include "core/storage/catalog_disk/catalog_disk_readers.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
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

// What the cards stand for: each card the positions in `entries` of the entries it shows as one
// (the newest first, which the card shows). The variant indexes are those of the open playlist
// (`openPlaylist`, its playlistIdentity). A movie folds into its variant group and an episode into
// its show's group when it is a title of that playlist: written under it, or, for an entry that
// names no playlist, when its name names one of the group's copies (a member without a name, an
// index written before members kept theirs, and an entry whose name says nothing count as that
// title). Another playlist's title reusing an id of a group is none of its copies. Episodes outside
// a group fold by their show: one playlist's show under its series id, never another playlist's
// show under the same id; an entry that names no playlist folds with an episode when their names
// name one show (or one of them says nothing). Films outside a group (or without a movie index)
// fold when their names name one title and they are of one playlist (or one names none). Without
// a series index episodes fold by their show alone.
QList<QList<qsizetype>> continueWatchingCards(const QList<QVariantMap> &entries,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex,
    const std::optional<QString> &openPlaylist);

// The first (newest) entry of each card (continueWatchingCards), in order.
QList<QVariantMap> collapseContinueWatchingCards(const QList<QVariantMap> &entries,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex,
    const std::optional<QString> &openPlaylist);

} // namespace orvanel
