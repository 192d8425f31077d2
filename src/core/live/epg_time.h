#pragma once

// How programme times of a channel's short guide are read and shown, wherever they appear
// (the Live TV views and the player's channel tray). A positive integer up to 1e11 counts
// seconds since the epoch, a larger one milliseconds; any other text is read as an ISO 8601
// date-time once its first space is turned into "T" (without a zone it is local time).
// Every label is in local time, so it agrees with the progress bar of the same instant.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace orvanel {

// Integers up to this many count seconds; larger ones milliseconds.
inline constexpr qint64 kEpgSecondsLimit = 100'000'000'000LL;

// The instant a start or end text names, in local time; none when it names none.
std::optional<QDateTime> parseProgramTime(QStringView text);
std::optional<QDateTime> parseProgramTime(const std::optional<QString> &text);

// The part of the programme that has elapsed at `now` (0..1), none when either end is unreadable,
// the end is not after the start, or the programme is not on air.
std::optional<double> programProgress(
    const std::optional<QString> &start, const std::optional<QString> &end, const QDateTime &now);

// "HH:mm" of the time in its own zone.
QString twoDigitTime(const QDateTime &time);

// The clock label of a start or end text ("" when nothing can be read): the local time of the
// instant, else the first "h:mm" found in the text, padded ("8:05 PM" gives "08:05").
QString clockLabel(const std::optional<QString> &text);

// "start - end" when both labels exist, the start label alone, or "" when the start has none.
QString programTimeLabel(const std::optional<QString> &start, const std::optional<QString> &end);

} // namespace orvanel
