// Xtream short-EPG answers and the display-text decoding of their titles (Base64 or plain).

#include "fuzz_support.h"

#include "core/api/xtream_client.h"
#include "core/models/catalog_json.h"
#include "core/models/short_epg_listing.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QByteArray bytes = input.rest();
    if (mode % 2) {
        // The title decoding alone, on any text.
        const QString decoded = decodeEpgDisplayText(QString::fromUtf8(bytes));
        Q_UNUSED(decoded);
        return 0;
    }
    const std::shared_ptr<const json::Document> document = fuzz::parseProviderAnswer(bytes);
    if (!document || !document->IsObject())
        return 0;
    for (const json::Value *element : asJsonList(json::member(*document, "epg_listings"))) {
        if (!element->IsObject())
            continue;
        const ShortEpgListing listing = ShortEpgListing::fromJson(*element);
        Q_UNUSED(listing);
    }
    return 0;
}
