// Cast V2 stream: frames cut into arbitrary chunks are reassembled and decoded; every decoded
// record survives encoding again, and the payload's JSON reader never throws.

#include "fuzz_support.h"

#include "core/cast/cast_message.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::size_t chunk = 1 + input.byte();
    const QByteArray stream = input.rest();

    CastFrameReader reader;
    QList<CastMessage> messages;
    for (qsizetype at = 0; at < stream.size(); at += qsizetype(chunk)) {
        reader.append(QByteArrayView(stream).sliced(at, std::min<qsizetype>(qsizetype(chunk), stream.size() - at)));
        messages += reader.takeMessages();
        FUZZ_CHECK(reader.isBroken() ? reader.buffered() == 0 : reader.buffered() >= 0);
    }
    for (const CastMessage &m : std::as_const(messages)) {
        const QByteArray again = CastMessageCodec::encode(m.sourceId, m.destinationId, m.namespaceName, m.payload);
        const CastMessage back = CastMessageCodec::decode(again);
        FUZZ_CHECK(back.sourceId == m.sourceId && back.destinationId == m.destinationId
            && back.namespaceName == m.namespaceName && back.payload == m.payload);
        const auto doc = m.payloadJson();
        FUZZ_CHECK(!doc || doc->IsObject());
        m.payloadType();
    }
    return 0;
}
