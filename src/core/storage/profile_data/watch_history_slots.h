#pragma once

// Where the watch history keeps the entries of one type and id. Ids name titles within one
// playlist only, so one profile may hold several entries under one type and id: one per playlist
// they were written under ("playlist"), and entries written before entries carried one. The first
// lives under "<profile>|<type>_<id>", the others under that key followed by "@" and the playlist
// it was made for (then "#2", "#3"... should that be taken). A key only places an entry; which
// title an entry is, its "playlist" and its name say.

#include "core/storage/boxes/box_store.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvanel::history_slots {

struct StoredEntry {
    QString key;
    QVariantMap entry;
};

// The entry's "playlist" trimmed; none when absent or blank.
std::optional<QString> playlistOf(const QVariantMap &entry);
// The integer "timestamp"; anything else counts as 0.
qint64 timestampOf(const QVariantMap &entry);

// Every stored entry of the type and id under `prefix` ("<profile>|"), in key order.
QList<StoredEntry> entriesOfId(const Box &box, const QString &prefix, const QString &type, qint64 id);
// The key of a new entry of the type and id: "<type>_<id>" while free, else a free one after it.
QString freeKey(
    const Box &box, const QString &prefix, const QString &type, qint64 id, const std::optional<QString> &playlist);

// Blank, or the placeholder an account merge names an entry with ("Movie <id>", "Episode <id>").
bool saysNoTitle(const QVariantMap &entry);
// Whether the entry's name and `name` name one title, as the catalog compares titles (an
// episode's name may carry the episode after " - "). A name that says nothing agrees with any:
// nothing tells it from the title, as before entries carried a playlist.
bool namesSameTitle(const QVariantMap &entry, const QString &name);

// Which entry a change means. `playlist`: none when the caller does not say (the newest entry the
// title test accepts, whatever its playlist); an empty text for the entry that names no playlist
// (the newest the test accepts); else that playlist's entry, or, when it has none, the newest
// entry naming no playlist that the test accepts. No test accepts every entry.
std::optional<StoredEntry> pick(const QList<StoredEntry> &entries, const std::optional<QString> &playlist,
    const std::function<bool(const QVariantMap &)> &sameTitle = {});

// Whether the entry is one the playlist filter names (the same three forms as `pick`, none
// naming every entry).
bool writtenUnder(const QVariantMap &entry, const std::optional<QString> &playlist);

} // namespace orvanel::history_slots
