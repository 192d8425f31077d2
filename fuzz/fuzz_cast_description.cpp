// SSDP answers and device descriptions from the network: a name always comes out, or the
// description's UTF-8 error.

#include "fuzz_support.h"

#include "core/cast/cast_discovery.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto location = cast_wire::ssdpLocation(bytes))
        FUZZ_CHECK(!location->contains(QLatin1Char('\n')));
    try {
        const QString name = cast_wire::deviceNameFromDescription(bytes);
        FUZZ_CHECK(!name.isEmpty());
    } catch (const CastDescriptionError &) {
    }
    return 0;
}
