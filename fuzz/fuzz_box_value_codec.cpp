// The box store's value decoder on damaged bytes: it answers none or a value, and a decoded
// value encodes and decodes to itself. Credentials go through their record adapter.

#include "fuzz_support.h"

#include "core/models/credential.h"
#include "core/storage/boxes/box_value_codec.h"
#include "core/storage/boxes/credential_box_adapter.h"

using namespace orvanel;

namespace {

const BoxValueCodec &codec()
{
    static const BoxValueCodec instance = [] {
        BoxValueCodec c;
        c.registerAdapter(std::make_shared<CredentialBoxAdapter>());
        return c;
    }();
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QVariant> value = codec().decode(bytes)) {
        const QByteArray again = codec().encode(*value);
        const std::optional<QVariant> back = codec().decode(again);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(codec().encode(*back) == again);
    }
    if (const std::optional<Credential> credential = CredentialAdapter::read(bytes))
        FUZZ_CHECK(CredentialAdapter::read(CredentialAdapter::write(*credential)) == credential);
    return 0;
}
