#include "core/models/playlist_identity.h"

#include <QCryptographicHash>

namespace orvanel {

QString playlistIdentity(const Credential &credential)
{
    // A download's record and a history entry of one playlist carry the same digest.
    const QString account = credential.isM3u()
        ? QStringLiteral("m3u|") + credential.m3uUrl.value_or(QString())
        : QStringLiteral("xtream|") + credential.baseUrl().toLower() + QLatin1Char('|') + credential.username;
    return QString::fromLatin1(QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace orvanel
