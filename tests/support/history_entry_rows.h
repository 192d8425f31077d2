#pragma once

// Watch-history entries of one type and id written under several playlists, as short rows:
// "<playlist>:<name>:<timestamp>:<progress>" separated by ", " ("-" for an entry that names no
// playlist, "_" for a space in the name), and the history read back in the same form,
// "<name>@<playlist>=<progress>", newest first.

#include "core/storage/boxes/box_store.h"
#include "core/storage/profile_data/watch_history_slots.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace orvanel::testing {

// Stored under the profile `profile` where the store would place them, in row order.
inline void putHistoryRows(Box &box, const QString &profile, const QString &type, qint64 id, const QString &rows)
{
    if (rows.isEmpty())
        return;
    for (const QString &row : rows.split(QStringLiteral(", "))) {
        const QStringList part = row.split(u':');
        QVariantMap entry {{QStringLiteral("type"), type}, {QStringLiteral("id"), id},
            {QStringLiteral("name"), QString(part.at(1)).replace(u'_', u' ')},
            {QStringLiteral("timestamp"), part.at(2).toLongLong()}, {QStringLiteral("progress"), part.at(3).toDouble()},
            {QStringLiteral("lastPositionMs"), qlonglong(1000)}, {QStringLiteral("durationMs"), qlonglong(10000)},
            {QStringLiteral("seriesId"), id}};
        std::optional<QString> playlist;
        if (part.at(0) != u"-") {
            playlist = part.at(0);
            entry.insert(QStringLiteral("playlist"), *playlist);
        }
        box.putNow(history_slots::freeKey(box, profile + u'|', type, id, playlist), entry);
    }
}

inline QString describeHistory(const QList<QVariantMap> &entries)
{
    QStringList out;
    for (const QVariantMap &e : entries)
        out.append(QStringLiteral("%1@%2=%3")
                       .arg(e.value(QStringLiteral("name")).toString(),
                           e.value(QStringLiteral("playlist"), QStringLiteral("-")).toString())
                       .arg(e.value(QStringLiteral("progress")).toDouble()));
    return out.join(QStringLiteral(", "));
}

} // namespace orvanel::testing
