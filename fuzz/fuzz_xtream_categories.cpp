// Xtream category lists: any answer gives categories or a format error, and each category
// survives its JSON.

#include "fuzz_support.h"

#include "core/api/xtream_client.h"
#include "core/models/category.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    const std::shared_ptr<const json::Document> document
        = fuzz::parseProviderAnswer(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document || !document->IsArray())
        return 0;
    for (const json::Value &element : document->GetArray()) {
        if (element.IsObject())
            fuzz::checkJsonRoundTrip(Category::fromJson(element));
    }
    return 0;
}
