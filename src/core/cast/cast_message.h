#pragma once

// Cast V2 records: the channel's protocol-buffer message, written and read by hand (six
// fields, two wire types), and the 4-byte length framing of the TLS stream.

#include "core/utils/errors.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanel {

// The largest record a receiver or sender sends; a frame announcing more is a broken stream.
inline constexpr std::uint32_t kCastMaxRecordBytes = 64 * 1024;

struct CastMessage {
    QString sourceId;
    QString destinationId;
    QString namespaceName;
    QString payload;

    // The payload as a JSON object; none when it is not JSON or not an object. Never throws.
    std::optional<json::Document> payloadJson() const;
    // The payload's "type" text, empty when absent.
    QString payloadType() const;
};

// A text field of a record is not valid UTF-8.
class CastDecodeError : public AppException {
public:
    using AppException::AppException;
};

class CastMessageCodec {
public:
    // The record bytes, without the frame header. All six fields are written, always.
    static QByteArray encode(
        const QString &sourceId, const QString &destinationId, const QString &namespaceName, const QString &payload);
    // One whole record, without the frame header. Throws CastDecodeError on malformed UTF-8.
    static CastMessage decode(QByteArrayView record);
    // The record with its 4-byte big-endian length in front.
    static QByteArray frame(QByteArrayView record);
};

// Cuts a received byte stream back into records.
class CastFrameReader {
public:
    void append(QByteArrayView chunk)
    {
        if (!m_broken)
            m_buffer.append(chunk);
    }
    // The next complete record, or none until more bytes arrive (or once the stream is broken).
    std::optional<QByteArray> takeRecord();
    // Every complete record decoded, in order; a record that does not decode is dropped and
    // the ones after it still come.
    QList<CastMessage> takeMessages();
    // A frame announced more than kCastMaxRecordBytes: nothing more can be read.
    bool isBroken() const { return m_broken; }
    qsizetype buffered() const { return m_buffer.size(); }
    void clear()
    {
        m_buffer.clear();
        m_broken = false;
    }

private:
    QByteArray m_buffer;
    bool m_broken = false;
};

} // namespace orvanel
