/*
 * Converts the backend's JSON records to value types and back. Reading is lenient: the helpers in
 * backend_json turn a missing or mistyped member into an empty text, a zero or no value, so one
 * bad field does not reject the record. Each toJson() runs the matching writeJson() on a fresh
 * writer, and writeJson() can also place the record inside a larger document. Sessions also look
 * for an account email in their tokens when none is given.
 */
#include "core/values/backend_models.h"

#include "core/models/catalog_json.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"

#include <QStringDecoder>
#include <QTimeZone>

#include <cmath>

namespace orvanel {

namespace backend_json {

// Strict about the type, unlike textOf(): a number is no value here. Blank text also counts as
// none, so a returned string is never empty.
std::optional<QString> readOptionalString(const json::Value *value)
{
    if (!value || !value->IsString())
        return std::nullopt;
    QString trimmed = trimUnicode(json::toQString(*value));
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Scalars of any JSON type read as text, the same way the catalog records read them.
QString textOf(const json::Value *value)
{
    return jsonText(value).value_or(QString());
}

std::int64_t readInt(const json::Value *value)
{
    // Three routes: 42 is taken as it is, 3.9 is cut to 3, and the text " 42 " is trimmed and
    // parsed. The text "3.9" is not a whole number and gives 0, the same result as a missing
    // member, so callers cannot tell a real zero from bad input.
    if (value && value->IsInt64())
        return value->GetInt64();
    // Beyond the 64-bit range (an unsigned integer above it included) the number means nothing.
    if (value && value->IsNumber())
        return wholeNumber(value->GetDouble()).value_or(0);
    bool ok = false;
    const std::int64_t parsed = trimUnicode(textOf(value)).toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

std::optional<QDateTime> readDateTime(const json::Value *value)
{
    if (!value || !value->IsString())
        return std::nullopt;
    const QString text = trimUnicode(json::toQString(*value));
    if (text.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // Text with no zone offset is taken as local time, so convert with toUTC() before relying on
    // the zone.
    return parsed;
}

QString isoUtc(const QDateTime &instant)
{
    return instant.toUTC().toString(Qt::ISODateWithMs);
}

// Reads the account email from the token's second dot-separated part, its payload. Any step that
// fails gives no value, so an opaque token is simply one without an email.
std::optional<QString> emailFromJwt(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return std::nullopt;
    QByteArray payload = parts.at(1).toLatin1();
    // JWT parts come without padding; a payload of 6 characters gets two signs to reach 8.
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless, so a sequence cut off at the end counts as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    const auto doc = json::parse(text.toUtf8());
    if (!doc || !doc->IsObject())
        return std::nullopt;
    for (const char *key : {"email", "account_email", "user_email"}) {
        const json::Value *claim = json::member(*doc, key);
        if (!claim || claim->IsNull())
            continue;
        const auto email = readOptionalString(claim);
        if (email && email->contains(QLatin1Char('@')))
            return email;
        // The first claim that is not null decides. If "email" holds "bob", the search ends here
        // even when "account_email" has a proper address.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace backend_json

using namespace backend_json;

namespace {
// The first of `keys` that is present and not null.
const json::Value *firstPresent(const json::Value &object, std::initializer_list<const char *> keys)
{
    // The order of the keys is their priority. An empty string counts as present, so an empty
    // "access_token" hides a filled "accessToken".
    for (const char *key : keys) {
        const json::Value *v = json::member(object, key);
        if (v && !v->IsNull())
            return v;
    }
    return nullptr;
}

// Stands for an unknown save time, both when reading and when writing a session.
QDateTime epochUtc()
{
    return QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
}
} // namespace

BackendSession BackendSession::fromTokens(const QString &accessToken, const QString &refreshToken,
    const std::optional<QString> &accountEmail, const QDateTime &nowUtc)
{
    BackendSession session;
    session.accessToken = accessToken;
    session.refreshToken = refreshToken;
    session.savedAt = nowUtc.toUTC();
    std::optional<QString> email;
    if (accountEmail) {
        const QString trimmed = trimUnicode(*accountEmail);
        if (!trimmed.isEmpty())
            email = trimmed;
    }
    // The given address wins, then the access token's, then the refresh token's; a blank one
    // counts as not given.
    if (!email)
        email = emailFromJwt(accessToken);
    if (!email)
        email = emailFromJwt(refreshToken);
    session.accountEmail = email;
    return session;
}

BackendSession BackendSession::fromJson(const json::Value &object)
{
    BackendSession session;
    session.accessToken = textOf(firstPresent(object, {"access_token", "accessToken"}));
    session.refreshToken = textOf(firstPresent(object, {"refresh_token", "refreshToken"}));
    // The outer toUTC() brings times stored with another offset to the same form fromTokens()
    // keeps.
    session.savedAt = readDateTime(json::member(object, "saved_at")).value_or(epochUtc()).toUTC();
    session.accountEmail = readOptionalString(firstPresent(object, {"account_email", "accountEmail", "email"}));
    if (!session.accountEmail)
        session.accountEmail = emailFromJwt(session.accessToken);
    if (!session.accountEmail)
        session.accountEmail = emailFromJwt(session.refreshToken);
    return session;
}

std::optional<BackendSession> BackendSession::fromJsonText(const QByteArray &text)
{
    const auto doc = json::parse(text);
    // Only unreadable text or a top level that is no object fails. An object without tokens still
    // gives a session, so a caller must check the tokens themselves.
    if (!doc || !doc->IsObject())
        return std::nullopt;
    return fromJson(*doc);
}

BackendSession BackendSession::copyWith(const std::optional<QString> &email) const
{
    BackendSession copy = *this;
    // No value and a blank one both keep the current address, so this cannot clear it.
    if (email) {
        const QString trimmed = trimUnicode(*email);
        if (!trimmed.isEmpty())
            copy.accountEmail = trimmed;
    }
    return copy;
}

void BackendSession::writeJson(json::Writer &writer) const
{
    writer.startObject();
    writer.key("access_token").value(accessToken);
    writer.key("refresh_token").value(refreshToken);
    // An invalid time is written as the epoch, which is also what fromJson() falls back to, so it
    // reads back as a valid date.
    writer.key("saved_at").value(isoUtc(savedAt.isValid() ? savedAt : epochUtc()));
    writer.field("account_email", accountEmail);
    writer.endObject();
}

QByteArray BackendSession::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

BackendAccountInfo BackendAccountInfo::fromJson(const json::Value &object)
{
    BackendAccountInfo info;
    info.email = readOptionalString(firstPresent(object, {"email", "account_email", "accountEmail"}));
    return info;
}

BackendProfile BackendProfile::fromJson(const json::Value &object)
{
    BackendProfile profile;
    profile.id = textOf(json::member(object, "id"));
    const json::Value *name = json::member(object, "name");
    // A missing or null name leaves the member's initial value in place; an empty string replaces
    // it.
    if (name && !name->IsNull())
        profile.name = textOf(name);
    profile.avatar = readOptionalString(json::member(object, "avatar"));
    profile.hasCredentials = json::optBool(json::member(object, "has_credentials")).value_or(false);
    const json::Value *accent = json::member(object, "accent_color");
    if (accent && accent->IsInt64()) {
        profile.accentColor = accent->GetInt64();
    } else if (accent && accent->IsNumber() && !accent->IsUint64()) {
        // Another number is cut to its integer part. One that a signed 64-bit integer cannot hold
        // (an integer above it included) is no colour: casting it would be undefined.
        const double whole = std::trunc(accent->GetDouble());
        // The lower bound is included and the upper one is not, because -2^63 fits a signed 64-bit
        // integer and 2^63 does not. A value such as 255.7 becomes 255; one out of range leaves
        // accentColor untouched.
        if (whole >= -0x1p63 && whole < 0x1p63)
            profile.accentColor = static_cast<std::int64_t>(whole);
    }
    return profile;
}

BackendCredentials BackendCredentials::fromJson(const json::Value &object)
{
    BackendCredentials creds;
    const json::Value *kind = json::member(object, "kind");
    // As with a profile's name, the initial kind stays unless the object gives one.
    if (kind && !kind->IsNull())
        creds.kind = textOf(kind);
    creds.xtreamUrl = textOf(json::member(object, "xtream_url"));
    creds.xtreamUsername = textOf(json::member(object, "xtream_username"));
    creds.xtreamPassword = textOf(json::member(object, "xtream_password"));
    creds.m3uUrl = textOf(json::member(object, "m3u_url"));
    return creds;
}

BackendPreference BackendPreference::fromJson(const json::Value &object)
{
    BackendPreference pref;
    pref.key = textOf(json::member(object, "key"));
    pref.value = textOf(json::member(object, "value"));
    pref.updatedAt = readDateTime(json::member(object, "updated_at"));
    return pref;
}

// Writes the key and value only; updatedAt is read from the backend but not sent back.
void BackendPreference::writeJson(json::Writer &writer) const
{
    writer.startObject();
    writer.key("key").value(key);
    writer.key("value").value(value);
    writer.endObject();
}

QByteArray BackendPreference::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

BackendHistoryEntry BackendHistoryEntry::fromJson(const json::Value &object)
{
    BackendHistoryEntry entry;
    entry.type = textOf(json::member(object, "type"));
    entry.itemId = textOf(json::member(object, "item_id"));
    entry.positionSeconds = readInt(json::member(object, "position_seconds"));
    entry.durationSeconds = readInt(json::member(object, "duration_seconds"));
    bool ok = false;
    const std::int64_t series = trimUnicode(textOf(json::member(object, "series_id"))).toLongLong(&ok, 10);
    // Set only when the text parses, so an unreadable id stays absent instead of becoming 0 as
    // readInt() would make it.
    if (ok)
        entry.seriesId = series;
    entry.watchedAt = readDateTime(json::member(object, "watched_at"));
    entry.updatedAt = readDateTime(json::member(object, "updated_at"));
    return entry;
}

// updatedAt is left out here too, so an entry written and read back loses it.
void BackendHistoryEntry::writeJson(json::Writer &writer) const
{
    writer.startObject();
    writer.key("type").value(type);
    writer.key("item_id").value(itemId);
    writer.key("position_seconds").value(positionSeconds);
    writer.key("duration_seconds").value(durationSeconds);
    // Zero and negative ids are accepted on reading but dropped here. The id goes out as text, 12
    // as "12", which fromJson() parses back.
    if (seriesId && *seriesId > 0)
        writer.key("series_id").value(QString::number(*seriesId));
    // After the year 9999 an instant has no ISO 8601 text: it goes as unknown.
    if (const QString text = watchedAt && watchedAt->isValid() ? isoUtc(*watchedAt) : QString(); !text.isEmpty())
        writer.key("watched_at").value(text);
    writer.endObject();
}

QByteArray BackendHistoryEntry::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

BackendFavorite BackendFavorite::fromJson(const json::Value &object)
{
    BackendFavorite fav;
    fav.type = textOf(json::member(object, "type"));
    fav.itemId = textOf(json::member(object, "item_id"));
    return fav;
}

void BackendFavorite::writeJson(json::Writer &writer) const
{
    writer.startObject();
    writer.key("type").value(type);
    writer.key("item_id").value(itemId);
    writer.endObject();
}

QByteArray BackendFavorite::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

BackendSyncState BackendSyncState::fromJson(const json::Value &object)
{
    BackendSyncState state;
    // Every list is built with its record's own fromJson(), so a change to how a record is read
    // applies here as well.
    state.favorites = readList<BackendFavorite>(json::member(object, "favorites"), &BackendFavorite::fromJson);
    state.history = readList<BackendHistoryEntry>(json::member(object, "history"), &BackendHistoryEntry::fromJson);
    state.preferences = readList<BackendPreference>(json::member(object, "preferences"), &BackendPreference::fromJson);
    return state;
}

} // namespace orvanel
