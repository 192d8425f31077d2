/*
 * Turns Cast messages into protocol-buffer records and back, and cuts the received stream into
 * such records. Outgoing text passes through encode and then frame; incoming bytes gather in the
 * reader's buffer, from which takeRecord lifts one whole record at a time for decode. An oversized
 * length stops the reader until it is cleared, while malformed text costs only its own record.
 */
#include "core/cast/cast_message.h"

#include <QStringDecoder>

namespace orvanel {

namespace {

// Writes seven bits per byte, lowest group first, with the high bit set on all but the last byte:
// 300 becomes 0xAC 0x02.
void _writeVarint(QByteArray &out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.append(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

// Tag of a varint field and the value 0 (protocol version and payload type).
void _writeVarintField(QByteArray &out, int field)
{
    _writeVarint(out, std::uint64_t(field) << 3);
    _writeVarint(out, 0);
}

void _writeStringField(QByteArray &out, int field, const QString &text)
{
    // Converted first because the length prefix counts UTF-8 bytes, not QString units. The 2 in
    // the low tag bits means length-delimited, so field 2 gets the tag 0x12.
    const QByteArray bytes = text.toUtf8();
    _writeVarint(out, (std::uint64_t(field) << 3) | 2);
    _writeVarint(out, std::uint64_t(bytes.size()));
    out.append(bytes);
}

// Ends at the first byte without the high bit or at the end of the data; groups past bit 63
// add nothing.
std::uint64_t _readVarint(QByteArrayView bytes, qsizetype &pos)
{
    std::uint64_t value = 0;
    int shift = 0;
    while (pos < bytes.size()) {
        const auto b = std::uint8_t(bytes[pos++]);
        // Shifting a 64-bit value by 64 or more is undefined in C++.
        if (shift < 64)
            value |= std::uint64_t(b & 0x7F) << shift;
        shift += 7;
        if (!(b & 0x80))
            break;
    }
    return value;
}

QString strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoder works lazily: the conversion runs as its result becomes a QString, so hasError()
    // is meaningful only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw CastDecodeError(QStringLiteral("Cast record text is not valid UTF-8"));
    return text;
}

} // namespace

std::optional<json::Document> CastMessage::payloadJson() const
{
    auto doc = json::parse(payload.toUtf8());
    if (!doc || !doc->IsObject())
        return std::nullopt;
    return doc;
}

QString CastMessage::payloadType() const
{
    const auto doc = payloadJson();
    return doc ? json::string(json::member(*doc, "type")) : QString();
}

QByteArray CastMessageCodec::encode(
    const QString &sourceId, const QString &destinationId, const QString &namespaceName, const QString &payload)
{
    QByteArray out;
    out.reserve(16 + sourceId.size() + destinationId.size() + namespaceName.size() + payload.size() * 3);
    _writeVarintField(out, 1); // protocol_version CASTV2_1_0
    _writeStringField(out, 2, sourceId);
    _writeStringField(out, 3, destinationId);
    _writeStringField(out, 4, namespaceName);
    _writeVarintField(out, 5); // payload_type STRING
    _writeStringField(out, 6, payload);
    return out;
}

// Fields may come in any order; a repeated one overwrites the earlier, an absent one stays empty.
// A record cut short gives the fields read before the cut.
CastMessage CastMessageCodec::decode(QByteArrayView record)
{
    CastMessage message;
    qsizetype pos = 0;
    while (pos < record.size()) {
        const std::uint64_t tag = _readVarint(record, pos);
        const auto wireType = tag & 7;
        if (wireType == 0) {
            _readVarint(record, pos);
            continue;
        }
        if (wireType != 2)
            break;
        const std::uint64_t length = _readVarint(record, pos);
        // Compared unsigned and before the cast, so a huge length cannot turn into a negative
        // size.
        if (length > std::uint64_t(record.size() - pos))
            break;
        const QByteArrayView value = record.sliced(pos, qsizetype(length));
        pos += qsizetype(length);
        // The whole tag is matched, field number and wire type together: 0x32 is field 6 with wire
        // type 2.
        switch (tag) {
        case 0x12:
            message.sourceId = strictUtf8(value);
            break;
        case 0x1A:
            message.destinationId = strictUtf8(value);
            break;
        case 0x22:
            message.namespaceName = strictUtf8(value);
            break;
        case 0x32:
            message.payload = strictUtf8(value);
            break;
        default:
            break; // payload_binary and unknown fields
        }
    }
    return message;
}

QByteArray CastMessageCodec::frame(QByteArrayView record)
{
    QByteArray out;
    const auto size = std::uint32_t(record.size());
    out.reserve(record.size() + 4);
    out.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    out.append(record);
    return out;
}

std::optional<QByteArray> CastFrameReader::takeRecord()
{
    if (m_broken || m_buffer.size() < 4)
        return std::nullopt;
    const auto *p = reinterpret_cast<const std::uint8_t *>(m_buffer.constData());
    const std::uint32_t length
        = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    if (length > kCastMaxRecordBytes) {
        m_broken = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // The header stays in the buffer until its whole record has arrived, so the next call reads
    // the same length again.
    if (m_buffer.size() - 4 < qsizetype(length))
        return std::nullopt;
    QByteArray record = m_buffer.mid(4, length);
    m_buffer.remove(0, 4 + qsizetype(length));
    return record;
}

QList<CastMessage> CastFrameReader::takeMessages()
{
    QList<CastMessage> messages;
    // The loop tests the optional, not the bytes: a frame of length 0 is a record too and gives a
    // message with empty fields.
    while (auto record = takeRecord()) {
        try {
            messages.append(CastMessageCodec::decode(*record));
        } catch (const CastDecodeError &) {
        }
    }
    return messages;
}

} // namespace orvanel
