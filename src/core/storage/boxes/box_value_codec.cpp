/*
 * Turns a QVariant into a run of bytes and back. Every value starts with a one-byte tag; numbers
 * follow as eight bytes, while text, lists, maps and records carry a varint length or count in
 * front. encode() and decode() wrap write() and read(), which recurse through containers. Records
 * go through two tables, looked up by metatype when writing and by stored type id when reading, so
 * an adapter has to be registered before its type is used. A value of an unsupported type throws
 * on writing, whereas damaged bytes make reading answer false or none.
 */
#include "core/storage/boxes/box_value_codec.h"

#include "core/storage/storage_errors.h"

#include <QVariantList>
#include <QVariantMap>

#include <cstring>

namespace orvanel {

namespace {
// These numbers are stored as the first byte of each value, so renumbering one makes existing data
// read as another type. The two bool tags carry the value themselves and have no payload.
enum Tag : std::uint8_t {
    TagNull = 0,
    TagFalse = 1,
    TagTrue = 2,
    TagInt = 3,
    TagReal = 4,
    TagText = 5,
    TagList = 6,
    TagMap = 7,
    TagRecord = 8,
};

// Nesting deeper than this is treated as damage (protects the decoder's stack).
constexpr int kMaxDepth = 64;

// Seven bits go into each byte, lowest first, with the high bit set on every byte but the last.
// 300 becomes AC 02: the low seven bits 2C plus the high bit, then 300 >> 7 = 2.
void writeVarint(QByteArray &out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.append(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.append(static_cast<char>(v));
}

// Takes at most ten bytes (shifts 0 to 63). False when the input ends inside the number or the
// tenth byte still announces another; `pos` has moved by then, so callers give up on the whole
// value.
bool readVarint(const QByteArray &in, qsizetype &pos, std::uint64_t &v)
{
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= in.size())
            return false;
        const auto b = static_cast<std::uint8_t>(in[pos++]);
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Shifting fixes the order as lowest byte first whatever the machine's own order: 258 is written
// as 02 01 and six zero bytes.
void writeFixed64(QByteArray &out, std::uint64_t v)
{
    char buf[8];
    for (int i = 0; i < 8; ++i)
        buf[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out.append(buf, 8);
}

bool readFixed64(const QByteArray &in, qsizetype &pos, std::uint64_t &v)
{
    if (in.size() - pos < 8)
        return false;
    v = 0;
    // The inner cast to an unsigned byte matters: where char is signed, a byte of 80 or more would
    // be sign-extended and set all the bits above it.
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in[pos + i])) << (8 * i);
    pos += 8;
    return true;
}

void writeText(QByteArray &out, const QString &text)
{
    // The length counts UTF-8 bytes, not QString characters: "é" is one character but is written
    // as 02 C3 A9.
    const QByteArray utf8 = text.toUtf8();
    writeVarint(out, static_cast<std::uint64_t>(utf8.size()));
    out.append(utf8);
}

bool readText(const QByteArray &in, qsizetype &pos, QString &text)
{
    std::uint64_t len = 0;
    // The length is compared as unsigned against the bytes left before it is cast, so a huge value
    // can neither turn negative nor reach past the end.
    if (!readVarint(in, pos, len) || len > static_cast<std::uint64_t>(in.size() - pos))
        return false;
    text = QString::fromUtf8(in.constData() + pos, static_cast<qsizetype>(len));
    pos += static_cast<qsizetype>(len);
    return true;
}
} // namespace

// Both tables share ownership of the adapter. A second adapter with the same id replaces the first
// in that table.
void BoxValueCodec::registerAdapter(std::shared_ptr<const BoxRecordAdapter> adapter)
{
    m_byType.insert(adapter->typeId(), adapter);
    m_byMetaType.insert(adapter->metaTypeId(), adapter);
}

// The pointer is borrowed from the table. Null tells write() that no adapter handles the type.
const BoxRecordAdapter *BoxValueCodec::adapterForMetaType(int metaTypeId) const
{
    auto it = m_byMetaType.constFind(metaTypeId);
    return it == m_byMetaType.constEnd() ? nullptr : it->get();
}

bool BoxValueCodec::readByte(const QByteArray &in, qsizetype &pos, std::uint8_t &b)
{
    if (pos >= in.size())
        return false;
    b = static_cast<std::uint8_t>(in[pos++]);
    return true;
}

QByteArray BoxValueCodec::encode(const QVariant &value) const
{
    QByteArray out;
    write(out, value);
    return out;
}

std::optional<QVariant> BoxValueCodec::decode(const QByteArray &bytes) const
{
    qsizetype pos = 0;
    QVariant value;
    // Bytes left over after a complete value also count as damage: 00 alone is a null, 00 00 is
    // none.
    if (!read(bytes, pos, value) || pos != bytes.size())
        return std::nullopt;
    return value;
}

void BoxValueCodec::write(QByteArray &out, const QVariant &value) const
{
    const int type = value.typeId();
    if (!value.isValid() || type == QMetaType::Nullptr) {
        writeByte(out, TagNull);
        return;
    }
    switch (type) {
    case QMetaType::Bool:
        writeByte(out, value.toBool() ? TagTrue : TagFalse);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        writeByte(out, TagInt);
        // Every integer width is widened to 64 bits, so an int 5 reads back as a qlonglong 5, and
        // -1 is stored as eight FF bytes.
        writeFixed64(out, static_cast<std::uint64_t>(value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        writeByte(out, TagReal);
        const double d = value.toDouble();
        std::uint64_t bits;
        // Copying the bit pattern brings a double back exactly, negative zero included. A float is
        // widened to double first.
        std::memcpy(&bits, &d, sizeof bits);
        writeFixed64(out, bits);
        return;
    }
    case QMetaType::QString:
        writeByte(out, TagText);
        writeText(out, value.toString());
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        // A QStringList is stored as an ordinary list of texts, so it reads back as a
        // QVariantList.
        const QVariantList list = value.toList();
        writeByte(out, TagList);
        writeVarint(out, static_cast<std::uint64_t>(list.size()));
        for (const QVariant &item : list)
            write(out, item);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        writeByte(out, TagMap);
        writeVarint(out, static_cast<std::uint64_t>(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeText(out, it.key());
            write(out, it.value());
        }
        return;
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        // A hash has no stable order, so its entries are sorted first and equal content gives
        // equal bytes. It reads back as a QVariantMap.
        QVariantMap sorted;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            sorted.insert(it.key(), it.value());
        write(out, sorted);
        return;
    }
    default:
        break;
    }
    if (const BoxRecordAdapter *adapter = adapterForMetaType(type)) {
        // The record is encoded before its tag is written because its length has to precede the
        // bytes.
        const QByteArray bytes = adapter->encode(value, *this);
        writeByte(out, TagRecord);
        writeVarint(out, static_cast<std::uint64_t>(adapter->typeId()));
        writeVarint(out, static_cast<std::uint64_t>(bytes.size()));
        out.append(bytes);
        return;
    }
    // An unsupported item deep in a list throws after the list's start is already in `out`.
    // encode() drops that buffer; a caller of write() has to discard its own.
    throw BoxStoreError(
        QStringLiteral("Unsupported value type for a box: %1").arg(QString::fromLatin1(value.metaType().name())));
}

bool BoxValueCodec::read(const QByteArray &in, qsizetype &pos, QVariant &value) const
{
    // Recursion is bounded by kMaxDepth so damaged input cannot exhaust the stack.
    std::function<bool(int, QVariant &)> readAt = [&](int depth, QVariant &out) -> bool {
        // The outermost value has depth 0. A number inside 64 nested lists is at depth 64 and is
        // read; inside 65 it is refused.
        if (depth > kMaxDepth)
            return false;
        std::uint8_t tag = 0;
        if (!readByte(in, pos, tag))
            return false;
        switch (tag) {
        case TagNull:
            out = QVariant();
            return true;
        case TagFalse:
            out = QVariant(false);
            return true;
        case TagTrue:
            out = QVariant(true);
            return true;
        case TagInt: {
            std::uint64_t v = 0;
            if (!readFixed64(in, pos, v))
                return false;
            out = QVariant(static_cast<qlonglong>(v));
            return true;
        }
        case TagReal: {
            std::uint64_t bits = 0;
            if (!readFixed64(in, pos, bits))
                return false;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            out = QVariant(d);
            return true;
        }
        case TagText: {
            QString text;
            if (!readText(in, pos, text))
                return false;
            out = QVariant(text);
            return true;
        }
        case TagList: {
            std::uint64_t count = 0;
            // Every item takes at least one byte: a larger count is damage.
            if (!readVarint(in, pos, count) || count > static_cast<std::uint64_t>(in.size() - pos))
                return false;
            QVariantList list;
            // The check above keeps this reservation within the number of bytes left, so a damaged
            // count cannot ask for an enormous list.
            list.reserve(static_cast<qsizetype>(count));
            for (std::uint64_t i = 0; i < count; ++i) {
                QVariant item;
                if (!readAt(depth + 1, item))
                    return false;
                list.append(std::move(item));
            }
            out = QVariant(std::move(list));
            return true;
        }
        case TagMap: {
            std::uint64_t count = 0;
            if (!readVarint(in, pos, count) || count > static_cast<std::uint64_t>(in.size() - pos))
                return false;
            QVariantMap map;
            for (std::uint64_t i = 0; i < count; ++i) {
                QString key;
                QVariant item;
                if (!readText(in, pos, key) || !readAt(depth + 1, item))
                    return false;
                // If a key occurs twice in the bytes, the later value wins.
                map.insert(key, std::move(item));
            }
            out = QVariant(std::move(map));
            return true;
        }
        case TagRecord: {
            std::uint64_t typeId = 0, len = 0;
            if (!readVarint(in, pos, typeId) || !readVarint(in, pos, len)
                || len > static_cast<std::uint64_t>(in.size() - pos))
                return false;
            // The adapter gets a copy of exactly its own bytes, and `pos` moves past them however
            // much of them it reads.
            const QByteArray bytes = in.mid(pos, static_cast<qsizetype>(len));
            pos += static_cast<qsizetype>(len);
            auto it = m_byType.constFind(static_cast<int>(typeId));
            // A record without a registered adapter fails the whole value around it: a list of ten
            // items with one such record is unreadable as a whole.
            if (it == m_byType.constEnd())
                return false;
            auto record = (*it)->decode(bytes, *this);
            if (!record)
                return false;
            out = std::move(*record);
            return true;
        }
        default:
            return false;
        }
    };
    return readAt(0, value);
}

} // namespace orvanel
