// Google sign-in's two readers of outside bytes: the loopback listener's request head (any
// local process can connect) and the token endpoint's answer.

#include "fuzz_support.h"

#include "core/backend/google_oauth_desktop.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QString state = QString::fromUtf8(input.take(input.byte() % 40));
    const QByteArray text = input.rest();

    if (mode % 2 == 0) {
        const std::optional<LoopbackRedirect> redirect = readLoopbackRedirect(text, state);
        // Only a request that names the attempt's state is taken.
        FUZZ_CHECK(!redirect || (!state.isEmpty() && text.startsWith("GET ")));
        // The state that opened it is never the empty one.
        FUZZ_CHECK(!readLoopbackRedirect(text, QString()));
    } else {
        const int status = (mode & 0x80) ? 200 : 100 + (mode % 500);
        try {
            const QString token = idTokenFromTokenReply(status, text);
            FUZZ_CHECK(status == 200);
            Q_UNUSED(token);
        } catch (const GoogleSignInError &) {
        }
    }
    return 0;
}
