/*
 * Turns an account's playlist record into the local credential. The kind "m3u" passes its URL on,
 * and any other kind is treated as Xtream, with its URL reduced to scheme, host and port.
 */
#include "core/backend/backend_records.h"

#include "core/utils/text.h"

#include <QUrl>

namespace orvanel {

Credential toCredential(const BackendCredentials &credentials)
{
    if (credentials.kind == QLatin1String("m3u"))
        return Credential::m3uList(credentials.m3uUrl);

    const QString trimmed = trimUnicode(credentials.xtreamUrl);
    QUrl uri(trimmed, QUrl::StrictMode);
    // "tv.example/get" has no scheme, so it is parsed again with the prefix and yields the host
    // "tv.example".
    if (!uri.isValid() || uri.scheme().isEmpty())
        uri = QUrl(QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    if (!uri.isValid() || uri.host().isEmpty())
        throw CredentialFormatError(QStringLiteral("Invalid Xtream URL: ") + credentials.xtreamUrl);

    Credential credential;
    credential.serverUrl = uri.scheme() + QStringLiteral("://") + uri.host();
    credential.username = credentials.xtreamUsername;
    credential.password = credentials.xtreamPassword;
    // QUrl gives -1 when no port is written; the credential then keeps its own default.
    if (uri.port() >= 0)
        credential.port = uri.port();
    return credential;
}

} // namespace orvanel
