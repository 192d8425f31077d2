/*
 * Reads catalog JSON Lines files through LineReader, which hands out one line at a time without
 * loading the whole file. Each public reader checks a line as UTF-8 before using it and treats a
 * missing file as empty. readCatalogJsonl passes every object to a visitor, readCatalogJsonlByIds
 * parses only lines whose id is wanted, and readCatalogVariantIndex maps each variant id to its
 * group. Invalid JSON stops the first two with a CatalogDiskError, while the variant index skips
 * such a line.
 */
#include "core/storage/catalog_disk/catalog_disk_readers.h"

#include "core/utils/json_parse.h"
#include "core/utils/text.h"

#include <QFile>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace orvanel {

namespace {

constexpr qint64 kReadChunk = 256 * 1024;

// Splits a file into lines at LF, CRLF or a lone CR, reading it in chunks.
class LineReader {
public:
    explicit LineReader(const QString &path) : m_file(path), m_path(path) { }

    // False when the file does not exist.
    bool open()
    {
        if (!m_file.exists())
            return false;
        if (!m_file.open(QIODevice::ReadOnly))
            throw CatalogDiskError(QStringLiteral("[CATALOG] cannot read %1: %2").arg(m_path, m_file.errorString()));
        return true;
    }

    // The next line (valid until the next call), or false at the end of the file.
    bool next(QByteArrayView &line)
    {
        for (;;) {
            // The CR and LF of one line break may fall into different chunks, so the CR ends the
            // line at once and the LF is dropped when it turns up. "a\r\nb" gives "a" and "b",
            // with no empty line between them.
            if (m_skipLf && m_pos < m_buffer.size()) {
                if (m_buffer[m_pos] == '\n')
                    ++m_pos;
                m_skipLf = false;
            }
            const char *begin = m_buffer.constData() + m_pos;
            const qsizetype available = m_buffer.size() - m_pos;
            const char *end = findLineEnd(begin, available);
            if (end) {
                // A view into m_buffer, not a copy; fill() moves those bytes, so the view dies
                // with the next call.
                line = QByteArrayView(begin, end - begin);
                m_skipLf = *end == '\r';
                m_pos += (end - begin) + 1;
                ++m_lineNumber;
                return true;
            }
            // A last line without a line break still counts, while a file ending in one yields no
            // extra empty line.
            if (m_eof) {
                if (available == 0)
                    return false;
                line = QByteArrayView(begin, available);
                m_pos = m_buffer.size();
                ++m_lineNumber;
                return true;
            }
            fill();
        }
    }

    qint64 lineNumber() const { return m_lineNumber; }
    const QString &path() const { return m_path; }

    [[noreturn]] void fail(const QString &why) const
    {
        throw CatalogDiskError(QStringLiteral("[CATALOG] %1 at line %2 of %3").arg(why).arg(m_lineNumber).arg(m_path));
    }

private:
    static const char *findLineEnd(const char *p, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] == '\n' || p[i] == '\r')
                return p + i;
        }
        return nullptr;
    }

    void fill()
    {
        // Drops the lines already handed out and keeps the unfinished one at the front. A line
        // longer than a chunk therefore makes the buffer grow until its end is found.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        const qsizetype old = m_buffer.size();
        // Never more than the file has left (plus one, to see its end): most files of a small
        // catalog are a few kilobytes.
        const qint64 chunk = qBound(qint64(1), m_file.size() - m_file.pos() + 1, kReadChunk);
        m_buffer.resize(old + chunk);
        const qint64 got = m_file.read(m_buffer.data() + old, chunk);
        if (got < 0)
            throw CatalogDiskError(QStringLiteral("[CATALOG] cannot read %1: %2").arg(m_path, m_file.errorString()));
        m_buffer.resize(old + got);
        if (got == 0)
            m_eof = true;
    }

    QFile m_file;
    QString m_path;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_skipLf = false;
    qint64 m_lineNumber = 0;
};

// A record starting with "{" is settled at its first byte. Only a line that is blank up to a
// non-ASCII byte pays for the Unicode trim.
bool isBlankLine(QByteArrayView line)
{
    bool ascii = true;
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        if (u != ' ' && (u < 0x09 || u > 0x0D))
            return false;
    }
    if (ascii)
        return true;
    return trimUnicode(QString::fromUtf8(line)).isEmpty();
}

// Parses one line into `doc`; false when it is not valid JSON.
bool parseLine(rapidjson::Document &doc, QByteArrayView line)
{
    json::parseFullPrecision(doc, line);
    return !doc.HasParseError();
}

void checkedLine(LineReader &reader, QByteArrayView line)
{
    if (!isValidUtf8(line))
        reader.fail(QStringLiteral("malformed UTF-8"));
}

// A document of its own for one small record. A document's pool takes rapidjson's default
// 64 KiB chunk at its first string, so thousands of one-record documents (a variant index has
// a group per title with copies) held hundreds of megabytes of mostly empty chunks; the pool
// here starts at about the record's size.
std::shared_ptr<json::Document> recordDocument(qsizetype textBytes)
{
    // The pool is declared before the document that allocates from it, so it is built first and
    // destroyed last.
    struct Held {
        explicit Held(std::size_t chunk) : pool(chunk), document(&pool) { }
        rapidjson::MemoryPoolAllocator<> pool;
        json::Document document;
    };
    const auto chunk = static_cast<std::size_t>(std::max<qsizetype>(512, textBytes * 2));
    auto held = std::make_shared<Held>(chunk);
    // Points at the document but shares ownership of the whole Held, so the pool lives as long as
    // the last user of the document.
    return std::shared_ptr<json::Document>(held, &held->document);
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time: the common case.
        if (end - p >= 8) {
            std::uint64_t block;
            // memcpy reads the eight bytes without needing an aligned address. The mask picks the
            // top bit of each byte, which ASCII leaves clear.
            std::memcpy(&block, p, 8);
            if ((block & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int extra;
        std::uint32_t cp;
        std::uint32_t min;
        // C0 and C1 could only start overlong forms and F5 upward only values past U+10FFFF, so
        // they fall through to the refusal, like a stray continuation byte.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes: E2 82 at the end has 2 left with extra 2 and is
        // refused.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // E2 82 AC builds up as 0x2, 0x82 and 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong forms (E0 80 80 gives 0, below 0x800) and surrogates (ED A0 80 gives
        // 0xD800).
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

void readCatalogJsonl(const CatalogFile &file, const CatalogMapVisitor &visit)
{
    LineReader reader(file.path());
    if (!reader.open())
        return;
    char stackBuffer[16 * 1024];
    QByteArrayView line;
    while (reader.next(line)) {
        checkedLine(reader, line);
        if (isBlankLine(line))
            continue;
        // Each line starts again on the same stack buffer, so most small records need no heap
        // memory. The document is gone after visit() returns; a visitor must copy what it keeps.
        rapidjson::MemoryPoolAllocator<> allocator(stackBuffer, sizeof stackBuffer);
        rapidjson::Document doc(&allocator);
        if (!parseLine(doc, line))
            reader.fail(QStringLiteral("invalid JSON"));
        // Valid JSON that is not an object is passed over silently.
        if (!doc.IsObject())
            continue;
        if (!visit(doc))
            return;
    }
}

// Finds the number by a byte search, without parsing the line. The colon must directly follow the
// key, and the digits may be quoted: "stream_id":"42" gives 42. A negative or missing number gives
// no value.
std::optional<std::int64_t> extractJsonlIntField(QByteArrayView line, QByteArrayView field)
{
    QByteArray needle;
    needle.reserve(field.size() + 3);
    needle.append('"').append(field).append("\":");
    const qsizetype at = line.indexOf(needle);
    if (at < 0)
        return std::nullopt;
    qsizetype i = at + needle.size();
    if (i < line.size() && line[i] == '"')
        ++i;
    const qsizetype start = i;
    std::uint64_t value = 0;
    bool overflow = false;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        const unsigned digit = unsigned(line[i] - '0');
        // Tested before multiplying, so the value cannot wrap: after 922337203685477580 a final 7
        // still fits INT64_MAX, an 8 does not.
        if (value > (std::uint64_t(INT64_MAX) - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
        ++i;
    }
    if (i == start || overflow)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

QHash<std::int64_t, std::shared_ptr<const json::Document>> readCatalogJsonlByIds(
    const CatalogFile &file, const QString &field, const QSet<std::int64_t> &ids)
{
    QHash<std::int64_t, std::shared_ptr<const json::Document>> result;
    if (ids.isEmpty())
        return result;
    LineReader reader(file.path());
    if (!reader.open())
        return result;
    const QByteArray fieldUtf8 = field.toUtf8();
    QByteArrayView line;
    while (reader.next(line)) {
        checkedLine(reader, line);
        const std::optional<std::int64_t> id = extractJsonlIntField(line, fieldUtf8);
        // Unwanted lines are dropped before the costly parse. For a repeated id the first object
        // wins.
        if (!id || !ids.contains(*id) || result.contains(*id))
            continue;
        std::shared_ptr<json::Document> doc = recordDocument(line.size());
        if (!parseLine(*doc, line))
            reader.fail(QStringLiteral("invalid JSON"));
        if (doc->IsObject()) {
            result.insert(*id, std::move(doc));
            // Once every id is found the rest of the file is neither read nor checked.
            if (result.size() == ids.size())
                break;
        }
    }
    return result;
}

void readCatalogScoringJsonl(const CatalogFile &main, const CatalogFile &scoring, const CatalogMapVisitor &visit)
{
    // A scoring file that exists but is empty still counts: the visitor then gets nothing and the
    // main file is not consulted.
    if (!scoring.isEmpty() && QFile::exists(scoring.path()))
        readCatalogJsonl(scoring, visit);
    else
        readCatalogJsonl(main, visit);
}

QHash<std::int64_t, CatalogVariantGroup> readCatalogVariantIndex(const CatalogFile &file)
{
    QHash<std::int64_t, CatalogVariantGroup> result;
    LineReader reader(file.path());
    if (!reader.open())
        return result;
    QByteArrayView line;
    char stackBuffer[16 * 1024];
    while (reader.next(line)) {
        checkedLine(reader, line);
        rapidjson::MemoryPoolAllocator<> allocator(stackBuffer, sizeof stackBuffer);
        rapidjson::Document doc(&allocator);
        if (isBlankLine(line) || !parseLine(doc, line) || !doc.IsObject())
            continue;
        const json::Value *v = json::member(doc, "v");
        if (!v || !v->IsArray())
            continue;
        std::shared_ptr<json::Document> group = recordDocument(line.size());
        group->SetArray();
        for (const json::Value &member : v->GetArray()) {
            // The line's document dies at the end of the iteration, so each member is copied into
            // the group's own pool.
            if (member.IsObject())
                group->PushBack(json::Value(member, group->GetAllocator()), group->GetAllocator());
        }
        if (group->Size() < 2)
            continue;
        QList<std::int64_t> memberIds;
        for (const json::Value &member : group->GetArray()) {
            const json::Value *id = json::member(member, "id");
            if (!id || id->IsNull())
                continue;
            if (!id->IsNumber())
                reader.fail(QStringLiteral("variant id is not a number"));
            if (id->IsInt64()) {
                memberIds.append(id->GetInt64());
                continue;
            }
            // A real is truncated toward zero; one beyond the 64-bit range names no variant.
            const double real = std::trunc(id->GetDouble());
            // 2^63 is exact as a double but one past the largest int64, hence the strict upper
            // bound. NaN fails both comparisons.
            if (real >= -9223372036854775808.0 && real < 9223372036854775808.0)
                memberIds.append(static_cast<std::int64_t>(real));
        }
        const CatalogVariantGroup shared = std::move(group);
        // A group with ids 11 and 12 gets two entries sharing one document. An id found in several
        // groups ends up with the last.
        for (std::int64_t id : memberIds)
            result.insert(id, shared);
    }
    return result;
}

} // namespace orvanel
