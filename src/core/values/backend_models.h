#pragma once

// Records exchanged with the account service and kept by the local storage. Readers are
// tolerant: a wrong JSON type gives the field's default, never a failure. Writers keep
// the key order the service and the stored session expect.

#include "core/utils/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanel {

namespace backend_json {
// The value trimmed when it is a string that is not blank after trimming; otherwise none.
std::optional<QString> readOptionalString(const json::Value *value);
// An integer unchanged; another number truncated toward zero; anything else converted to
// text (null and absent to the empty text) and parsed as a decimal integer; 0 when that fails.
std::int64_t readInt(const json::Value *value);
// The value converted to text: absent or null give the empty text, numbers their decimal
// form, booleans "true"/"false", strings themselves, arrays and objects their JSON text.
QString textOf(const json::Value *value);
// An ISO 8601 instant; none when absent, not text or unparsable.
std::optional<QDateTime> readDateTime(const json::Value *value);
// ISO 8601 text of the instant in UTC with milliseconds ("2026-01-15T12:00:00.000Z").
QString isoUtc(const QDateTime &instant);
// The e-mail claim of a JWT ("email", "account_email" or "user_email"); the signature is
// not checked. None when the token does not decode or holds no plausible address.
std::optional<QString> emailFromJwt(const QString &token);

// The object items of a JSON list, each passed to `read`, in order; other items skipped.
template<typename T> QList<T> readList(const json::Value *value, const std::function<T(const json::Value &)> &read)
{
    QList<T> out;
    if (!value || !value->IsArray())
        return out;
    for (const auto &item : value->GetArray()) {
        if (item.IsObject())
            out.append(read(item));
    }
    return out;
}
} // namespace backend_json

// The stored account session. Its tokens are secrets: it is written only through the
// local storage, which keeps it protected at rest, and never logged.
struct BackendSession {
    QString accessToken;
    QString refreshToken;
    QDateTime savedAt; // UTC
    std::optional<QString> accountEmail;

    bool isValid() const { return !accessToken.isEmpty() && !refreshToken.isEmpty(); }

    static BackendSession fromTokens(const QString &accessToken, const QString &refreshToken,
        const std::optional<QString> &accountEmail = std::nullopt,
        const QDateTime &nowUtc = QDateTime::currentDateTimeUtc());
    // Never fails: absent tokens become empty, an unreadable save time the epoch.
    static BackendSession fromJson(const json::Value &object);
    static std::optional<BackendSession> fromJsonText(const QByteArray &text);
    // Replaces the e-mail when the given one is a non-blank string (trimmed).
    BackendSession copyWith(const std::optional<QString> &accountEmail) const;

    // {"access_token", "refresh_token", "saved_at", "account_email" when known}
    void writeJson(json::Writer &writer) const;
    QByteArray toJson() const;
};

// Reply of GET /api/me.
struct BackendAccountInfo {
    std::optional<QString> email;

    static BackendAccountInfo fromJson(const json::Value &object);
};

// An account profile.
struct BackendProfile {
    QString id;
    QString name = QStringLiteral("Profile");
    std::optional<QString> avatar;
    bool hasCredentials = false;
    std::optional<std::int64_t> accentColor;

    static BackendProfile fromJson(const json::Value &object);
};

// The playlist stored with an account profile (the account's form of a Credential).
struct BackendCredentials {
    QString kind = QStringLiteral("xtream");
    QString xtreamUrl;
    QString xtreamUsername;
    QString xtreamPassword;
    QString m3uUrl;

    static BackendCredentials fromJson(const json::Value &object);
};

// One synchronised preference.
struct BackendPreference {
    QString key;
    QString value;
    std::optional<QDateTime> updatedAt; // only the account's replies carry it

    static BackendPreference fromJson(const json::Value &object);
    void writeJson(json::Writer &writer) const; // {"key", "value"}
    QByteArray toJson() const;
    bool operator==(const BackendPreference &other) const = default;
};

// One watched item as the account holds it ("vod" for a movie).
struct BackendHistoryEntry {
    QString type;
    QString itemId;
    std::int64_t positionSeconds = 0;
    std::int64_t durationSeconds = 0;
    std::optional<std::int64_t> seriesId;
    std::optional<QDateTime> watchedAt;
    std::optional<QDateTime> updatedAt; // only the account's replies carry it

    static BackendHistoryEntry fromJson(const json::Value &object);
    // "series_id" only when > 0 (as decimal text), "watched_at" only when known (UTC).
    void writeJson(json::Writer &writer) const;
    QByteArray toJson() const;
    bool operator==(const BackendHistoryEntry &other) const = default;
};

// One favourite as the account holds it.
struct BackendFavorite {
    QString type;
    QString itemId;

    static BackendFavorite fromJson(const json::Value &object);
    void writeJson(json::Writer &writer) const; // {"type", "item_id"}
    QByteArray toJson() const;
    bool operator==(const BackendFavorite &other) const = default;
};

// Reply of GET /profiles/{id}/sync.
struct BackendSyncState {
    QList<BackendFavorite> favorites;
    QList<BackendHistoryEntry> history;
    QList<BackendPreference> preferences;

    static BackendSyncState fromJson(const json::Value &object);
};

} // namespace orvanel
