#pragma once

// The box store's own binary encoding of a value: null, bool, 64-bit integer, real, text,
// list, string-keyed map, and records through registered adapters. Types survive a round
// trip exactly (an integer never comes back as a real, a bool never as an integer).

#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvanel {

class BoxValueCodec;

// Encodes one record type into bytes and back (the record's fixed field layout).
class BoxRecordAdapter {
public:
    virtual ~BoxRecordAdapter() = default;
    virtual int typeId() const = 0;
    // The QVariant metatype of the record this adapter writes.
    virtual int metaTypeId() const = 0;
    virtual QByteArray encode(const QVariant &record, const BoxValueCodec &codec) const = 0;
    // None when the bytes do not hold a readable record.
    virtual std::optional<QVariant> decode(const QByteArray &bytes, const BoxValueCodec &codec) const = 0;
};

class BoxValueCodec {
public:
    void registerAdapter(std::shared_ptr<const BoxRecordAdapter> adapter);
    const BoxRecordAdapter *adapterForMetaType(int metaTypeId) const;

    // Throws BoxStoreError for a value of an unsupported type.
    QByteArray encode(const QVariant &value) const;
    // A stored null comes back as an invalid QVariant; none means damaged bytes.
    std::optional<QVariant> decode(const QByteArray &bytes) const;

    // Streaming pieces for adapters that lay out their own fields.
    void write(QByteArray &out, const QVariant &value) const;
    // Reads one value at `pos`; false on damaged input.
    bool read(const QByteArray &in, qsizetype &pos, QVariant &value) const;
    static void writeByte(QByteArray &out, std::uint8_t b) { out.append(static_cast<char>(b)); }
    static bool readByte(const QByteArray &in, qsizetype &pos, std::uint8_t &b);

private:
    QHash<int, std::shared_ptr<const BoxRecordAdapter>> m_byType;
    QHash<int, std::shared_ptr<const BoxRecordAdapter>> m_byMetaType;
};

} // namespace orvanel
