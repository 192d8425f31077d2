#pragma once

// Reading watch-history entry maps: the keys, numbers that arrive as integers, reals or numeric
// texts, and the placeholder names of entries imported from the account.

#include "core/utils/whole_number.h"

#include <QString>
#include <QVariant>

#include <cmath>

namespace orvanel::history_entry {

inline const QString type = QStringLiteral("type");
inline const QString id = QStringLiteral("id");
inline const QString seriesId = QStringLiteral("seriesId");
inline const QString name = QStringLiteral("name");
inline const QString poster = QStringLiteral("poster");
inline const QString ext = QStringLiteral("ext");
inline const QString progress = QStringLiteral("progress");
// The playlist (playlistIdentity) the entry was last written under; absent when unknown.
inline const QString playlist = QStringLiteral("playlist");
inline const QString movie = QStringLiteral("movie");
inline const QString series = QStringLiteral("series");
inline const QString live = QStringLiteral("live");

// An integer, a real or a numeric text, truncated; anything else (or absent, or outside the
// integer range) is 0.
inline qint64 integerOf(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? wholeNumber(number).value_or(0) : 0;
}

// "Movie <id>" or "Episode <id>".
inline bool isPlaceholderName(const QString &text, qint64 entryId)
{
    const QString number = QString::number(entryId);
    return text == QStringLiteral("Movie ") + number || text == QStringLiteral("Episode ") + number;
}

} // namespace orvanel::history_entry
