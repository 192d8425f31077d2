// The account service's other replies: AI suggestions and their quota failure, pairing,
// remote targets, the published release against the installed version, and error bodies.

#include "fuzz_support.h"

#include "core/app_info/app_release.h"
#include "core/backend/app_update_status.h"
#include "core/backend/backend_client.h"
#include "core/backend/pairing/pairing_models.h"
#include "core/backend/remote_target.h"
#include "core/utils/errors.h"

using namespace orvanel;

// Runs the readers of several account service replies on arbitrary bytes, mostly to see that they
// return or throw the expected error. The input is cut into a mode byte, a short header and the
// remaining text. The error body and quota readers get the raw text on each run; the mode then
// picks one record reader, which is reached if the text parses as JSON.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    // The second byte sets the header length, from 0 to 15: a byte of 37 asks for 5. The order of
    // these reads is the input layout, so changing it gives saved inputs a different meaning.
    const QByteArray header = input.take(input.byte() % 16);
    const QByteArray text = input.rest();

    // Error bodies and the 429 answer read any bytes.
    if (const std::optional<QString> message = OrvanelBackendClient::backendMessage(text))
        FUZZ_CHECK(!message->trimmed().isEmpty());
    const AiQuotaExceededException quota = OrvanelBackendClient::aiQuotaFailure(text, header);
    Q_UNUSED(quota.scope());

    const std::optional<json::Document> document = json::parse(text);
    if (!document)
        return 0;
    const json::Value &value = *document;
    switch (mode % 4) {
    case 0:
        // This reader gets the document whatever its type, so an AppException is an accepted
        // result here. The other cases test the type first and have no catch.
        try {
            for (const AiSuggestion &suggestion : OrvanelBackendClient::readAiSuggestions(*document))
                Q_UNUSED(suggestion);
        } catch (const AppException &) {
            // Not an object: the client's format error.
        }
        break;
    case 1:
        // Q_UNUSED still evaluates its argument, so the reader and the validity test both run
        // although the result is dropped.
        if (value.IsObject())
            Q_UNUSED(DevicePairingStart::fromJson(value).isValid());
        break;
    case 2:
        if (value.IsArray()) {
            for (const auto &item : value.GetArray()) {
                if (item.IsObject())
                    Q_UNUSED(RemoteTarget::fromJson(item));
            }
        }
        break;
    default:
        if (value.IsObject()) {
            const AppRelease release = AppRelease::fromJson(value);
            // The header doubles as the installed version, which tries arbitrary version text. The
            // second call uses a well-formed version, so the release side is also compared with a
            // normal one.
            Q_UNUSED(resolveAppUpdateStatus(QString::fromUtf8(header), release));
            Q_UNUSED(resolveAppUpdateStatus(QStringLiteral("1.0.0"), release));
        }
        break;
    }
    return 0;
}
