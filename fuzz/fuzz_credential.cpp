// The credential factories and URL builders on any typed text: a factory answers a credential
// or CredentialFormatError; a built stream URL carries the user name and password as path
// segments that decode back to them; every credential survives its box layout.

#include "fuzz_support.h"

#include "core/models/credential.h"

#include <QUrl>

using namespace orvanel;

namespace {

// Turns fuzz bytes into a credential through one of three factories, then hands it to a shared
// check. That check first takes the credential through its stored form, fingerprint and backend
// JSON; an M3U credential stops there, while the others go on to the URL builders, where the
// stream URL is taken apart again.
void checkCredential(const Credential &credential, const QString &kind, std::int64_t id, const QString &extension)
{
    FUZZ_CHECK(CredentialAdapter::read(CredentialAdapter::write(credential)) == credential);
    Q_UNUSED(playlistCredentialFingerprint(credential));
    Q_UNUSED(credential.toBackendCredentialsJson());
    if (credential.isM3u())
        return;
    Q_UNUSED(credential.playerApiUrl());
    Q_UNUSED(credential.m3uPlusPlaylistUrl());
    const QString url = credential.streamUrl(kind, id, extension);
    const QString base = credential.baseUrl() + u'/' + kind + u'/';
    if (!url.startsWith(base))
        fuzz::fail("stream URL lost its base", url);
    // A slash typed into the user name, password or extension must not add a segment: "a/b" has to
    // arrive as "a%2Fb", or the count is no longer 3. The third segment is only counted, not
    // decoded.
    const QStringList segments = url.mid(base.size()).split(u'/');
    FUZZ_CHECK(segments.size() == 3);
    FUZZ_CHECK(QUrl::fromPercentEncoding(segments[0].toUtf8()) == credential.username);
    FUZZ_CHECK(QUrl::fromPercentEncoding(segments[1].toUtf8()) == credential.password);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    // The cast to 16 bits keeps the sign, so negative ids reach the URL builder too: bytes 0xFF
    // and 0xFF give 65535, which becomes -1.
    const std::int64_t id = static_cast<std::int16_t>(input.byte() | (input.byte() << 8));
    const QList<QByteArray> fields = input.restSplit('\n', 5);
    // Short input yields fewer fields; a missing one reads as an empty string, so the factories
    // also meet absent values.
    auto field = [&](int i) { return i < fields.size() ? QString::fromUtf8(fields[i]) : QString(); };
    const QString kind = mode % 3 == 0 ? QStringLiteral("live")
        : mode % 3 == 1                ? QStringLiteral("movie")
                                       : QStringLiteral("series");
    try {
        // Remainders by 4 and by 3 vary independently, so each factory meets each kind: mode 5
        // takes case 1 with "series".
        switch (mode % 4) {
        case 0:
        case 1:
            checkCredential(Credential::fromXtreamInput(field(0), field(1), field(2)), kind, id, field(3));
            break;
        case 2:
            checkCredential(Credential::fromM3uPlaylistUrl(field(0)), kind, id, field(1));
            break;
        default:
            checkCredential(Credential::m3uList(field(0)), kind, id, field(1));
            break;
        }
    } catch (const CredentialFormatError &) {
    }
    return 0;
}
