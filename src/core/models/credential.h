#pragma once

// One viewer profile's playlist source: an Xtream-style provider (server, user name,
// password) or a plain M3U playlist URL. Holds secrets: never log it or its URLs.

#include "core/utils/errors.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanel {

enum class PlaylistKind { xtream, m3u };

// What a typed server or playlist URL fails with; the playlist dialog shows its own message.
class CredentialFormatError : public AppException {
public:
    using AppException::AppException;
};

struct Credential {
    QString serverUrl; // scheme "://" host, no port, path or trailing "/" when made by the factories
    QString username; // empty for an M3U playlist
    QString password; // empty for an M3U playlist
    std::optional<int> port;
    std::optional<QString> sourceKind; // "m3u" for an M3U playlist
    std::optional<QString> m3uUrl;

    // serverUrl without one trailing "/", then ":" and the port when set.
    QString baseUrl() const;
    PlaylistKind kind() const;
    bool isM3u() const { return kind() == PlaylistKind::m3u; }

    // baseUrl/kind/user/password/id.ext. User name and password are percent-encoded as path
    // segments (ordinary values are unchanged); an extension that is not 1-8 ASCII letters or
    // digits counts as missing and leaves no ".ext".
    QString streamUrl(QStringView kind, std::int64_t streamId, QStringView extension) const;
    // baseUrl with path /player_api.php and query username, password (URL-encoded).
    QString playerApiUrl() const;
    // baseUrl with path /get.php and query username, password, type=m3u_plus, output.
    QString m3uPlusPlaylistUrl(QStringView output = u"ts") const;

    // The factories throw CredentialFormatError with the documented messages.
    static Credential fromXtreamInput(const QString &server, const QString &username, const QString &password);
    // An Xtream credential from a playlist URL carrying username and password in its query.
    static Credential fromM3uPlaylistUrl(const QString &url);
    static Credential m3uList(const QString &url);

    Credential detachedCopy() const { return *this; }

    // {"kind":"m3u","m3u_url"} or {"kind":"xtream","xtream_url","xtream_username","xtream_password"}.
    void writeBackendCredentialsJson(json::Writer &writer) const;
    QByteArray toBackendCredentialsJson() const;

    // All six fields equal.
    bool operator==(const Credential &) const = default;
};

// The identity text of a playlist: "m3u|" + URL, or baseUrl|user|password.
QString playlistCredentialFingerprint(const Credential &credential);

// The fixed layout of a credential in the credentials box: a field count (6), then for each
// field its index byte and its value (0 serverUrl, 1 username, 2 password: texts; 3 port:
// integer or null; 4 sourceKind, 5 m3uUrl: text or null). Values are a tag byte (0 null,
// 1 text as a little-endian uint32 byte length and UTF-8, 2 integer as a little-endian int64).
class CredentialAdapter {
public:
    static constexpr int typeId = 0;

    static QByteArray write(const Credential &credential);
    // None when the bytes are truncated or indexes 0-2 are missing or not texts. Unknown
    // indexes are skipped; a repeated index keeps the later value.
    static std::optional<Credential> read(QByteArrayView bytes);

    bool operator==(const CredentialAdapter &) const { return true; }
};

inline size_t qHash(const CredentialAdapter &, size_t seed = 0) noexcept
{
    return seed ^ static_cast<size_t>(CredentialAdapter::typeId);
}

} // namespace orvanel
