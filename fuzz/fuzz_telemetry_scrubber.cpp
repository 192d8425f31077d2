// The crash-report scrubber on any text: scrubbing twice changes nothing more, and a password
// planted behind any of the masked keys never comes out.

#include "fuzz_support.h"

#include "core/observability/telemetry_scrubber.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QString text = mode % 2 ? input.restUtf16() : QString::fromUtf8(input.rest());

    const QString once = scrubSensitiveText(text);
    if (scrubSensitiveText(once) != once)
        fuzz::fail("scrubbing is not stable", text);

    static const QString secret = QStringLiteral("Zq7SentinelPw");
    static const QStringList forms {QStringLiteral("/player_api.php?username=u&password=%1"),
        QStringLiteral("\"password\":\"%1\""), QStringLiteral("http://host.example:8080/user/%1/1234.ts"),
        QStringLiteral("Bearer %1")};
    const QString planted
        = text.left(mode % 32) + u' ' + forms[(mode / 2) % forms.size()].arg(secret) + u' ' + text.mid(mode % 32);
    const QString scrubbed = scrubSensitiveText(planted);
    if (scrubbed.contains(secret))
        fuzz::fail("a planted secret survived", planted);
    return 0;
}
