/*
 * Turns the expiry field of an authentication answer into a UTC instant and counts the days left
 * to it. The payload reader finds the account object and its first usable expiry key, then hands
 * that value to the parser, which sends numbers and numeric texts through the epoch helpers and
 * other texts through ISO parsing. Input that cannot be read gives no expiry instead of an error.
 */
#include "core/api/xtream_account_info.h"

#include "core/models/catalog_json.h"
#include "core/utils/text.h"

#include <QTimeZone>

#include <cmath>

namespace orvanel {

namespace {

// The largest instant a date-time may hold, in milliseconds either side of the epoch.
constexpr std::int64_t kLatestInstantMs = 8'640'000'000'000'000;
// Epoch values up to this are seconds; larger ones are already milliseconds.
constexpr std::int64_t kLargestEpochSeconds = 9'999'999'999;

// Zero and negative values mean no expiry. 1,767,225,600 is taken as seconds and multiplied by
// 1000, giving 2026-01-01 00:00 UTC; the product cannot overflow, as only values up to the seconds
// limit are multiplied.
std::optional<QDateTime> _dateFromEpoch(std::int64_t whole)
{
    if (whole <= 0)
        return std::nullopt;
    const std::int64_t ms = whole <= kLargestEpochSeconds ? whole * 1000 : whole;
    if (ms > kLatestInstantMs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

std::optional<QDateTime> _dateFromEpoch(double number)
{
    // Out-of-range values, NaN and the infinities give none rather than fail.
    if (!std::isfinite(number))
        return std::nullopt;
    const double whole = std::trunc(number);
    // The range must be checked before the cast below, since converting a double that does not fit
    // a 64-bit integer is undefined.
    if (whole <= 0 || whole > static_cast<double>(kLatestInstantMs))
        return std::nullopt;
    return _dateFromEpoch(static_cast<std::int64_t>(whole));
}

// Treats null like a missing key, so the caller's search goes on to the next name.
const json::Value *presentValue(const json::Value &obj, const char *key)
{
    const json::Value *v = json::member(obj, key);
    return v && !v->IsNull() ? v : nullptr;
}

} // namespace

XtreamAccountInfo XtreamAccountInfo::fromAuthenticatePayload(const json::Value &answer)
{
    const json::Value *account = presentValue(answer, "user_info");
    if (!account)
        account = presentValue(answer, "userInfo");
    if (!account)
        account = &answer;
    const json::Value &object = asJsonMap(account);

    const json::Value *expiry = nullptr;
    for (const char *key : {"exp_date", "expiration", "expires_at", "expiry_date"}) {
        if ((expiry = presentValue(object, key)))
            break;
    }
    return XtreamAccountInfo {parseExpirationDate(expiry)};
}

std::optional<QDateTime> XtreamAccountInfo::parseExpirationDate(const json::Value *value)
{
    if (!value || value->IsNull())
        return std::nullopt;
    // Whole numbers are tested before the general number case, so they never pass through a
    // double.
    if (value->IsInt64())
        return _dateFromEpoch(value->GetInt64());
    if (value->IsUint64())
        return std::nullopt; // beyond any representable instant
    if (value->IsNumber())
        return _dateFromEpoch(value->GetDouble());

    QString text = trimUnicode(jsonText(value).value_or(QString()));
    if (text.isEmpty())
        return std::nullopt;
    const QString lower = text.toLower();
    if (lower == u"null" || lower == u"none" || lower == u"unlimited" || lower == u"never")
        return std::nullopt;

    // Numeric texts follow the same epoch rules as JSON numbers and are tried before any date
    // format.
    if (const auto whole = parseIntText(text))
        return _dateFromEpoch(*whole);
    if (const auto number = parseDecimalText(text))
        return _dateFromEpoch(*number);

    // "2026-01-01 00:00:00" is the common panel form of an ISO date-time.
    if (text.contains(u' ') && !text.contains(u'T'))
        text.replace(text.indexOf(u' '), 1, u'T');
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

std::optional<std::int64_t> XtreamAccountInfo::daysUntilExpiration(const QDate &today) const
{
    if (!expiresAt)
        return std::nullopt;
    // Converting back to local time restores the calendar date of a text without a zone, which the
    // parser had moved to UTC. From 30 December to 1 January gives 2.
    return today.daysTo(expiresAt->toLocalTime().date());
}

std::optional<std::int64_t> XtreamAccountInfo::daysUntilExpiration(const Clock &clock) const
{
    return daysUntilExpiration(clock.now().toLocalTime().date());
}

} // namespace orvanel
