// Xtream movie-info answers, read as the service reads them: the "info" object, else the answer.

#include "fuzz_support.h"

#include "core/api/xtream_client.h"
#include "core/models/catalog_json.h"
#include "core/models/movie.h"

#include <cmath>

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    const std::shared_ptr<const json::Document> document
        = fuzz::parseProviderAnswer(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document)
        return 0;
    // The pointer leads into the parsed document, which must stay alive until the record is read.
    // When neither "info" nor the answer itself is a map, there is nothing to read.
    const json::Value *detail = asJsonMapOrNull(json::member(*document, "info"));
    if (!detail)
        detail = asJsonMapOrNull(document.get());
    if (!detail)
        return 0;
    const MovieInfo info = MovieInfo::fromJson(*detail);
    // A missing rating is allowed, but a rating that is present may not be NaN or infinite.
    if (info.rating)
        FUZZ_CHECK(std::isfinite(*info.rating));
    return 0;
}
