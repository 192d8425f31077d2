/*
 * Turns the text of a programme's start or end into a local instant, and builds the progress
 * fraction and clock labels on top of it. Parsing tries a positive integer first and an ISO
 * date-time second; failure at any stage comes back as an empty optional, not an exception. Labels
 * add a last resort, a bare clock reading found in the text, which progress does not use.
 */
#include "core/live/epg_time.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace orvanel {

namespace {

// Beyond this QDateTime (and every calendar) has no date for an epoch count.
constexpr qint64 kLargestEpochMs = 8'640'000'000'000'000LL;

// A whole text of decimal digits (optional sign) or "0x" and hexadecimal digits.
std::optional<qint64> parseInteger(QStringView text)
{
    QStringView digits = text;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    int base = 10;
    // A bare "0x" is too short for this branch, stays decimal and is rejected at the "x".
    if (digits.size() > 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X')) {
        base = 16;
        digits = digits.mid(2);
    }
    // toLongLong() would itself accept a sign, so without this check a doubled one such as "+-5"
    // would pass.
    for (const QChar c : digits) {
        const bool ok = base == 10 ? (c >= u'0' && c <= u'9')
                                   : ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<QDateTime> fromEpochCount(qint64 value)
{
    // Multiplying cannot overflow, since the limit of 1e11 becomes at most 1e14. For example,
    // 1700000000 becomes 1700000000000 ms, while 1700000000000 is above the limit and stays as it
    // is.
    const qint64 ms = value <= kEpgSecondsLimit ? value * 1000 : value;
    if (ms > kLargestEpochMs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

// Groups 1 to 3 hold the date, 4 to 7 the time and its fraction, 8 the whole zone, 9 its sign, 10
// and 11 the offset's hours and minutes. parseIso() relies on this numbering.
const QRegularExpression &isoPattern()
{
    // Year, month, day (hyphens optional), then optionally "T" and the time (colons optional,
    // minutes and seconds optional, a fraction after "." or ","), then "Z" or an offset.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:T(\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?\z)"));
    return pattern;
}

std::optional<QDateTime> parseIso(QString text)
{
    // Just the first space is replaced: in "2024-01-15 20:00:00 +0100" the second one must remain,
    // because the pattern accepts a space, not a "T", before the offset.
    const qsizetype space = text.indexOf(u' ');
    if (space >= 0)
        text[space] = u'T';
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = m.capturedView(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.capturedView(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.capturedView(6).isEmpty() ? 0 : m.captured(6).toInt();
    int ms = 0;
    // Flooring keeps the result at 999 or below: ".9999" gives 999, where rounding would give
    // 1000, which QTime rejects.
    if (!m.capturedView(7).isEmpty())
        ms = static_cast<int>(std::floor(QStringLiteral("0.%1").arg(m.captured(7).left(9)).toDouble() * 1000.0));
    // 24:00 and leap seconds are not clock readings a guide sends; reject rather than roll over.
    const QTime time(hour, minute, second, ms);
    if (!time.isValid())
        return std::nullopt;
    if (m.capturedView(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    QDateTime utc(date, time, QTimeZone::utc());
    // "Z" leaves group 9 empty, so the time is already UTC. An offset is taken away to reach UTC:
    // 20:00+02:00 becomes 18:00, and 20:00-02:00 becomes 22:00.
    if (!m.capturedView(9).isEmpty()) {
        const int offsetMinutes
            = m.captured(10).toInt() * 60 + (m.capturedView(11).isEmpty() ? 0 : m.captured(11).toInt());
        utc = utc.addSecs((m.capturedView(9) == u"-" ? 1 : -1) * offsetMinutes * 60);
    }
    return utc.toLocalTime();
}

} // namespace

std::optional<QDateTime> parseProgramTime(QStringView raw)
{
    const QStringView text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Integers win over compact dates: "20240115" is read as seconds, while "20240115T2000"
    // reaches the ISO parser. Zero and negative numbers also go there and fail to match.
    if (const auto number = parseInteger(text); number && *number > 0)
        return fromEpochCount(*number);
    return parseIso(text.toString());
}

std::optional<QDateTime> parseProgramTime(const std::optional<QString> &text)
{
    return text ? parseProgramTime(QStringView(*text)) : std::nullopt;
}

std::optional<double> programProgress(
    const std::optional<QString> &start, const std::optional<QString> &end, const QDateTime &now)
{
    const auto from = parseProgramTime(start);
    const auto to = parseProgramTime(end);
    if (!from || !to || *to <= *from)
        return std::nullopt;
    // Both ends count as on air, giving exactly 0 and 1. From 20:00 to 21:00, 20:15 gives 900000 /
    // 3600000 = 0.25.
    if (now < *from || now > *to)
        return std::nullopt;
    const qint64 duration = from->msecsTo(*to);
    if (duration <= 0)
        return std::nullopt;
    return static_cast<double>(from->msecsTo(now)) / static_cast<double>(duration);
}

QString twoDigitTime(const QDateTime &time)
{
    const QTime t = time.time();
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString clockLabel(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return {};
    // Full instants go first, because the search below would take the clock digits from an ISO
    // text without converting its zone.
    if (const auto instant = parseProgramTime(QStringView(trimmed)))
        return twoDigitTime(*instant);
    static const QRegularExpression clock(QStringLiteral(R"((\d{1,2}):(\d{2}))"));
    const QRegularExpressionMatch m = clock.match(trimmed);
    if (m.hasMatch())
        return m.captured(1).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') + m.captured(2);
    return {};
}

QString programTimeLabel(const std::optional<QString> &start, const std::optional<QString> &end)
{
    const QString from = clockLabel(start);
    if (from.isEmpty())
        return {};
    const QString to = clockLabel(end);
    return to.isEmpty() ? from : from + QStringLiteral(" - ") + to;
}

} // namespace orvanel
