// Cast V2 stream: frames cut into arbitrary chunks are reassembled and decoded; every decoded
// record survives encoding again, and the payload's JSON reader never throws. The session's
// readers of what a receiver says run on each payload too: the media status entry (session id,
// first audio track) and the viewer's text for a load outcome.

#include "fuzz_support.h"

#include "core/cast/cast_message.h"
#include "core/cast/cast_session.h"

#include <QLoggingCategory>

using namespace orvanel;

namespace {

// One session for the whole run: the status reader only keeps ids and a bounded log.
CastSession &session()
{
    static CastSession *s = [] {
        // Every detected track is logged; the fuzzer does not need to read it.
        QLoggingCategory::setFilterRules(QStringLiteral("CastSession.info=false"));
        return new CastSession();
    }();
    return *s;
}

void readMediaStatus(const json::Value &doc)
{
    const json::Value *status = json::member(doc, "status");
    if (!json::isArray(status) || status->Empty() || !(*status)[0].IsObject())
        return;
    const json::Value &entry = (*status)[0];
    CastSession &s = session();
    s._captureMediaStatus(entry);
    if (const auto id = json::optInt(json::member(entry, "mediaSessionId")))
        FUZZ_CHECK(s.mediaSessionId() == *id);
    FUZZ_CHECK(s.diagnostics().size() <= CastSession::kDiagnosticsLines);
}

void describeOutcome(const QString &outcome)
{
    const QString text = CastSession::_describeError(outcome);
    FUZZ_CHECK(!text.isEmpty());
    const QString idle = CastSession::_describeError(QStringLiteral("IDLE:") + outcome);
    FUZZ_CHECK(idle == CastSession::_describeIdleReason(outcome));
}

} // namespace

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
        const QString type = m.payloadType();
        if (doc)
            readMediaStatus(*doc);
        // The receiver's reason of a refused load is its own text: any text is an outcome.
        describeOutcome(doc ? json::string(json::member(*doc, "reason"), type) : m.payload);
    }
    return 0;
}
