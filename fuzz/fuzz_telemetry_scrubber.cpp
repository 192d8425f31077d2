// The crash-report scrubber on any text: scrubbing twice changes nothing more, and a secret
// read from the input, planted behind any of the masked keys, never comes out.

#include "fuzz_support.h"

#include "core/observability/telemetry_scrubber.h"

#include <QUrl>

#include <algorithm>

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QByteArray secretBytes = input.take(6 + mode % 18);
    const QString text = mode % 2 ? input.restUtf16() : QString::fromUtf8(input.rest());

    const QString once = scrubSensitiveText(text);
    if (scrubSensitiveText(once) != once)
        fuzz::fail("scrubbing is not stable", text);

    // The secret comes from the input too: '&', '%', quotes, spaces and non-ASCII included,
    // planted the way each place carries it (percent-encoded in addresses, escaped in JSON).
    QString secret = QString::fromUtf8(secretBytes).trimmed();
    if (secret.size() < 6)
        secret = QStringLiteral("Zq7SentinelPw");
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    QString escaped = secret;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    const QString token = QString::fromLatin1(secret.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
    const QString forms[] {QStringLiteral("/player_api.php?username=u&password=") + encoded,
        QStringLiteral("\"password\":\"") + escaped + u'"',
        QStringLiteral("http://host.example:8080/user/") + encoded + QStringLiteral("/1234.ts"),
        QStringLiteral("Bearer ") + token};
    const int form = (mode / 2) % 4;
    const QString carried = form == 0 || form == 2 ? encoded : form == 1 ? escaped : token;
    // The scrubber turns unpaired surrogates into '?' first, so the text alone may already
    // hold the secret once scrubbed ("?" and NULs from the input): nothing planted to find.
    if (carried.size() < 6 || text.contains(carried) || once.contains(carried))
        return 0;
    // Planted between two characters, never between the halves of a surrogate pair: split, the
    // halves would turn into '?' and could spell the secret with the text beside them.
    qsizetype at = std::min<qsizetype>(mode % 32, text.size());
    if (at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate())
        ++at;
    const QString planted = text.left(at) + u' ' + forms[form] + u' ' + text.mid(at);
    const QString scrubbed = scrubSensitiveText(planted);
    if (scrubbed.contains(carried))
        fuzz::fail("a planted secret survived", planted);
    return 0;
}
