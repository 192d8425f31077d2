#pragma once

// The provider account's expiry, read from the authentication answer. Panels send it in
// many forms: epoch seconds or milliseconds (as numbers or texts), a date-time text, null or
// a word for accounts that never expire.

#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <optional>

namespace orvanel {

struct XtreamAccountInfo {
    std::optional<QDateTime> expiresAt; // in UTC; none when not sent or never expiring

    // The account object is "user_info", else "userInfo", else the answer itself; its expiry
    // is the first present, non-null of "exp_date", "expiration", "expires_at", "expiry_date".
    static XtreamAccountInfo fromAuthenticatePayload(const json::Value &answer);

    // Any JSON value: an epoch number (seconds up to 9,999,999,999, milliseconds above), a
    // numeric text, or an ISO 8601 date or date-time text (local time without a zone; one
    // space may stand for the "T"). Anything else, and the words null, none, unlimited and
    // never, give none.
    static std::optional<QDateTime> parseExpirationDate(const json::Value *value);

    // Calendar days from `today` to the expiry's local date: 0 on the expiry day, negative
    // after it; none without an expiry. Counting dates (not elapsed time) keeps a
    // daylight-saving change from shifting the count.
    std::optional<std::int64_t> daysUntilExpiration(const QDate &today) const;
    // The same from today's local date on `clock`.
    std::optional<std::int64_t> daysUntilExpiration(const Clock &clock = Clock::system()) const;

    bool operator==(const XtreamAccountInfo &) const = default;
};

} // namespace orvanel
