/*
 * Turns loosely typed JSON values into optional texts, integers, decimals and TMDB ids, where an
 * absent, null or unusable value comes back as none. The overloads that take a key look the member
 * up and pass its pointer to the pointer overload, which does the work. A value's text is the
 * common ground: the number readers parse that text, with shortcuts that must give the same answer
 * without building it. For long lists, a key table gathers a record's members in one pass and a
 * text cache shares repeated strings. The pointers and views handed out refer into the parsed
 * document, so they are valid only while it lives unchanged. The display helpers at the end build
 * on the same trimming and the same rule of falling back instead of failing.
 */
#include "core/models/catalog_json.h"

#include "core/utils/text.h"
#include "l10n/app_localizations.h"

#include <QByteArray>
#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace orvanel {

namespace {

// Shortest round-trip digits laid out the way a JavaScript engine prints numbers, with ".0"
// kept on whole values so a stored 12.0 never reads back as the integer text "12".
QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // The shortest scientific form of a double needs at most 24 characters, so the conversion
    // cannot run out of room and its error code is not checked.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
    const bool negative = sci.front() == '-';
    const size_t ePos = sci.find('e');
    std::string digits;
    // Splits the scientific form into bare digits and an exponent: 12.5 arrives as "1.25e+01" and
    // gives the digits "125" and the exponent 1.
    for (char c : sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
        if (c != '.')
            digits.push_back(c);
    }
    int exponent = 0;
    // from_chars accepts a leading minus but not a plus, so a plus after the "e" has to be stepped
    // over.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // position of the decimal point relative to the digits
    std::string out = negative ? "-" : "";
    // Whole values: 1200 has the digits "12" and n = 4, so two zeros are added and the text is
    // "1200.0".
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        // Here n is smaller than k, so the point falls inside the digits: "125" with n = 2 gives
        // "12.5".
        out += digits.substr(0, static_cast<size_t>(n));
        out += '.';
        out += digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.00125 has the digits "125" and n = -2, so two zeros follow the point.
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out += digits;
    } else {
        // Very large and very small values keep an exponent: 1e21 has n = 22 and gives "1e+21",
        // 1e-7 has n = -6 and gives "1e-7".
        out += digits.front();
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace

std::optional<QString> jsonText(const json::Value *value)
{
    if (!value || value->IsNull())
        return std::nullopt;
    if (value->IsString())
        return json::toQString(*value);
    if (value->IsBool())
        return value->GetBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Integers must be caught before the general number test below, or they would go through
    // realText and gain a ".0" that parseIntText rejects.
    if (value->IsInt64())
        return QString::number(value->GetInt64());
    // Reached only by integers above the int64 maximum, which still print exactly.
    if (value->IsUint64())
        return QString::number(value->GetUint64());
    if (value->IsNumber())
        return realText(value->GetDouble());
    return QString::fromUtf8(json::serialize(*value));
}

std::optional<QString> jsonText(const json::Value &obj, const char *key)
{
    return jsonText(json::member(obj, key));
}

std::optional<std::int64_t> parseIntText(QStringView text)
{
    QStringView t = trimmedView(text);
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.front() == u'+' || t.front() == u'-') {
        negative = t.front() == u'-';
        t = t.sliced(1);
    }
    int base = 10;
    // The prefix counts only when something follows it. A bare "0x" stays in base 10 and fails at
    // the "x".
    if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) {
        base = 16;
        t = t.sliced(2);
    }
    // Catches a sign with nothing after it.
    if (t.isEmpty())
        return std::nullopt;
    // Accumulate as a negative number so the most negative int64 parses too.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (QChar c : t) {
        int digit;
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return std::nullopt;
        // Tests for overflow before the multiplication, since signed overflow is undefined. The
        // division truncates towards zero, which gives the smallest value that still fits. With
        // value at -922337203685477580, a digit 8 gives a limit of -922337203685477580 and passes,
        // reaching the lowest int64; a digit 9 gives -922337203685477579 and is refused.
        if (value < (lowest + digit) / base)
            return std::nullopt;
        value = value * base - digit;
    }
    if (!negative) {
        // The lowest int64 has no positive counterpart, so "9223372036854775808" without a minus
        // gives none instead of overflowing on negation.
        if (value == lowest)
            return std::nullopt;
        return -value;
    }
    return value;
}

std::optional<double> parseDecimalText(QStringView text)
{
    QStringView t = trimmedView(text);
    if (t.isEmpty())
        return std::nullopt;
    // Shape check first: [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    const qsizetype mantissaStart = i;
    qsizetype intDigits = 0;
    while (i < n && isAsciiDigit(t[i]))
        ++i, ++intDigits;
    qsizetype fracDigits = 0;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(t[i]))
            ++i, ++fracDigits;
    }
    // "5." and ".5" both pass, while a lone "." or a lone sign has no digits and gives none.
    if (intDigits == 0 && fracDigits == 0)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(t[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    // Anything left over, such as a unit or a second point, makes the whole text unparsable; no
    // leading part is salvaged.
    if (i != n)
        return std::nullopt;

    // The shape check let only ASCII through; short texts (every real rating) stay on the stack.
    const QStringView mantissa = t.sliced(mantissaStart);
    char shortText[64];
    QByteArray longText;
    const char *digits = shortText;
    if (mantissa.size() <= qsizetype(sizeof shortText)) {
        for (qsizetype k = 0; k < mantissa.size(); ++k)
            shortText[k] = static_cast<char>(mantissa[k].unicode());
    } else {
        longText = mantissa.toLatin1();
        digits = longText.constData();
    }
    const char *digitsEnd = digits + mantissa.size();
    double value = 0;
    const auto result = std::from_chars(digits, digitsEnd, value);
    // A well-formed text can still be too large for a double: "1e999" reports out of range here
    // and gives none.
    if (result.ec != std::errc() || result.ptr != digitsEnd)
        return std::nullopt;
    if (t.front() == u'-')
        value = -value;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> jsonInt(const json::Value &obj, const char *key)
{
    return jsonInt(json::member(obj, key));
}

std::optional<std::int64_t> jsonInt(const json::Value *value)
{
    if (!value || value->IsNull())
        return std::nullopt;
    // Numbers need no text: an integer's decimal text reads back as itself, a real's text
    // always has a "." or an exponent, and an integer above the int64 range overflows.
    if (value->IsInt64())
        return value->GetInt64();
    if (value->IsNumber())
        return std::nullopt;
    // Only strings, booleans, lists and objects get this far, and of these only a string can hold
    // an integer text.
    const auto text = jsonText(value);
    return text ? parseIntText(*text) : std::nullopt;
}

std::int64_t jsonIntOr(const json::Value &obj, const char *key, std::int64_t fallback)
{
    // The fallback covers a member that is present but unreadable as well as one that is absent or
    // null.
    return jsonInt(obj, key).value_or(fallback);
}

std::optional<double> jsonDec(const json::Value &obj, const char *key)
{
    return jsonDec(json::member(obj, key));
}

std::optional<double> jsonDec(const json::Value *value)
{
    if (!value || value->IsNull())
        return std::nullopt;
    // A parsed number is finite, its shortest round-trip text reads back as the same double,
    // and an integer's text rounds to the nearest double exactly as the conversion does.
    if (value->IsDouble())
        return value->GetDouble();
    if (value->IsInt64())
        return static_cast<double>(value->GetInt64());
    if (value->IsUint64())
        return static_cast<double>(value->GetUint64());
    // The limit of 64 must match the size of the array below, which is filled without a further
    // bounds check.
    if (value->IsString() && value->GetStringLength() <= 64) {
        // A short ASCII text is read where it lies, without a QString of its own.
        char16_t units[64];
        const char *bytes = value->GetString();
        const auto length = static_cast<qsizetype>(value->GetStringLength());
        qsizetype k = 0;
        for (; k < length && static_cast<unsigned char>(bytes[k]) < 0x80; ++k)
            units[k] = static_cast<char16_t>(bytes[k]);
        // A non-ASCII byte stops the loop early and leaves k short of length. The text then takes
        // the slower path below, which decodes it as UTF-8.
        if (k == length)
            return parseDecimalText(QStringView(units, length));
    }
    const auto text = jsonText(value);
    return text ? parseDecimalText(*text) : std::nullopt;
}

std::optional<QString> jsonBackdrop(const json::Value &obj, const char *key)
{
    return jsonBackdrop(json::member(obj, key));
}

std::optional<QString> jsonBackdrop(const json::Value *v)
{
    if (!v || !v->IsArray() || v->Empty())
        return std::nullopt;
    // A null first element gives none; later elements are not tried.
    return jsonText(&(*v)[0]);
}

// Keeps views of the names, not copies, so the characters must outlive the table, as string
// literals do. A key's position in the list is its slot number in collect. With "id" and "name",
// index 0 is filed under length 2 and index 1 under length 4.
JsonKeyTable::JsonKeyTable(std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const std::string_view name(key);
        if (m_byLength.size() <= name.size())
            m_byLength.resize(name.size() + 1);
        m_byLength[name.size()].push_back(static_cast<int>(m_keys.size()));
        m_keys.push_back(name);
    }
}

// The caller's array must have room for size() pointers. Every slot is cleared first, so the array
// can be reused from one record to the next without carrying over old members.
void JsonKeyTable::collect(const json::Value &obj, const json::Value **slots) const
{
    std::fill(slots, slots + m_keys.size(), nullptr);
    if (!obj.IsObject())
        return;
    for (const auto &member : obj.GetObject()) {
        const std::size_t length = member.name.GetStringLength();
        // A name longer than the longest key cannot match, and the check also keeps the lookup by
        // length within bounds.
        if (length >= m_byLength.size())
            continue;
        const char *name = member.name.GetString();
        for (const int index : m_byLength[length]) {
            // A slot already filled is skipped, so when a member name is repeated the first
            // occurrence wins.
            if (!slots[index] && std::memcmp(name, m_keys[static_cast<std::size_t>(index)].data(), length) == 0) {
                slots[index] = &member.value;
                break;
            }
        }
    }
}

std::optional<QString> JsonTextCache::text(const json::Value *value)
{
    if (value && value->IsDouble()) {
        // Ratings repeat across a list; their text is worth making once.
        const double d = value->GetDouble();
        // Keying by bits keeps 0.0 and -0.0 apart. They compare equal as doubles, but realText
        // writes them differently.
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        if (const auto it = m_reals.find(bits); it != m_reals.end())
            return it->second;
        QString text = realText(d);
        // A full cache evicts nothing: known texts are still found, and new ones are returned
        // without being stored.
        if (m_reals.size() < kMaxEntries)
            m_reals.emplace(bits, text);
        return text;
    }
    if (!value || !value->IsString() || value->GetStringLength() > kMaxBytes)
        return jsonText(value);
    const std::string_view bytes(value->GetString(), value->GetStringLength());
    if (const auto it = m_texts.find(bytes); it != m_texts.end())
        return it->second;
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (m_texts.size() < kMaxEntries)
        m_texts.emplace(bytes, text);
    return text;
}

std::optional<QString> jsonText(const json::Value *value, JsonTextCache *cache)
{
    return cache ? cache->text(value) : jsonText(value);
}

namespace {
std::optional<std::int64_t> tmdbIdAtLevel(const json::Value &obj)
{
    // The order is the precedence. The callers of the five-pointer jsonTmdbId must fill their
    // array in the same order to get the same id.
    static const char *const keys[] = {"tmdb_id", "tmdbId", "tmdb", "tmdbID", "themoviedb_id"};
    for (const char *key : keys) {
        const json::Value *v = json::member(obj, key);
        if (!v || v->IsNull())
            continue;
        // The first present key decides, even when it holds no usable id.
        const auto text = jsonText(v);
        const auto id = text ? parseIntText(*text) : std::nullopt;
        if (id && *id > 0)
            return id;
        return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

std::optional<std::int64_t> jsonTmdbId(const json::Value *const (&keys)[5], const json::Value *info)
{
    for (const json::Value *v : keys) {
        if (!v || v->IsNull())
            continue;
        // As at the top level of jsonTmdbId(obj): an unusable first key still lets "info" decide.
        if (const auto id = jsonInt(v); id && *id > 0)
            return id;
        // Later keys are not tried once one is present and not null. With "tmdb_id" 0 and "tmdbId"
        // 603, the 603 is ignored and only "info" can still supply an id.
        break;
    }
    if (info && info->IsObject())
        return tmdbIdAtLevel(*info);
    return std::nullopt;
}

std::optional<std::int64_t> jsonTmdbId(const json::Value &obj)
{
    if (auto id = tmdbIdAtLevel(obj))
        return id;
    if (const json::Value *info = json::member(obj, "info"); info && info->IsObject())
        return tmdbIdAtLevel(*info);
    return std::nullopt;
}

const json::Value &asJsonMap(const json::Value *value)
{
    // A static object lets the function return a reference that stays valid after the call.
    static const json::Value empty(rapidjson::kObjectType);
    return value && value->IsObject() ? *value : empty;
}

const json::Value *asJsonMapOrNull(const json::Value *value)
{
    return value && value->IsObject() ? value : nullptr;
}

std::vector<const json::Value *> asJsonList(const json::Value *value)
{
    std::vector<const json::Value *> out;
    if (!value)
        return out;
    if (value->IsArray()) {
        out.reserve(value->Size());
        for (const auto &item : value->GetArray())
            out.push_back(&item);
    } else if (value->IsObject()) {
        // Some lists arrive as objects with a key for each entry. The keys are dropped here;
        // asJsonKeyedEntries keeps them.
        out.reserve(value->MemberCount());
        for (const auto &member : value->GetObject())
            out.push_back(&member.value);
    }
    return out;
}

std::vector<std::pair<QString, const json::Value *>> asJsonKeyedEntries(const json::Value *value)
{
    std::vector<std::pair<QString, const json::Value *>> out;
    if (!value)
        return out;
    if (value->IsArray()) {
        out.reserve(value->Size());
        qsizetype index = 0;
        for (const auto &item : value->GetArray())
            out.emplace_back(QString::number(index++), &item);
    } else if (value->IsObject()) {
        out.reserve(value->MemberCount());
        for (const auto &member : value->GetObject())
            out.emplace_back(json::toQString(member.name), &member.value);
    }
    return out;
}

QString decodeEpgDisplayText(QStringView text)
{
    const QStringView trimmed = trimmedView(text);
    // Cheap checks first: this runs on every channel's programme while lists are decoded.
    if (trimmed.size() < 8 || trimmed.size() % 4 != 0)
        return trimmed.toString();
    qsizetype i = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        const bool letter
            = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!letter)
            break;
    }
    if (i == 0)
        return trimmed.toString();
    // After the first character outside the alphabet only "=" may follow, so a text with a space
    // or punctuation inside is returned as it is.
    for (qsizetype j = i; j < trimmed.size(); ++j) {
        if (trimmed[j] != u'=')
            return trimmed.toString();
    }
    // At most two padding signs, and only where they complete the last quantum.
    const qsizetype padding = trimmed.size() - i;
    if (padding > 2)
        return trimmed.toString();
    const auto decoded = QByteArray::fromBase64Encoding(
        trimmed.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return trimmed.toString();
    const QString result = trimUnicode(QString::fromUtf8(*decoded));
    // An encoded blank would leave the screen with no text, so the undecoded form is kept.
    if (result.isEmpty())
        return trimmed.toString();
    qsizetype controls = 0;
    for (qsizetype k = 0; k < result.size(); ++k) {
        const char16_t c = result[k].unicode();
        if (c < 32 && c != 9 && c != 10 && c != 13)
            ++controls;
    }
    // An ordinary word can pass every check above and decode to junk, which control characters
    // give away. Tab, line feed and carriage return do not count. One control character rejects a
    // result of 8 characters, as 1 exceeds 0.96, but not one of 9, where the limit is 1.08.
    if (static_cast<double>(controls) > 0.12 * static_cast<double>(result.size()))
        return trimmed.toString();
    return result;
}

std::optional<QString> releaseDateLabel(const AppLocalizations &l10n, const QList<std::optional<QString>> &candidates,
    const std::optional<QString> &fallbackYear)
{
    // Anchored only at the start, so a time after the date, as in "2021-03-15T10:00", does not
    // matter.
    static const QRegularExpression datePrefix(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    for (const auto &candidate : candidates) {
        if (!candidate)
            continue;
        const QString text = trimUnicode(*candidate);
        if (text.isEmpty())
            continue;
        const auto match = datePrefix.match(text);
        if (!match.hasMatch())
            continue;
        const int year = match.capturedView(1).toInt();
        const int month = match.capturedView(2).toInt();
        const int day = match.capturedView(3).toInt();
        if (year < 1800 || month < 1 || month > 12 || day < 1 || day > 31)
            continue;
        // The ranges above still let through days a month does not have, such as 2021-02-30; the
        // calendar check drops those and the next candidate is tried.
        const QDate date(year, month, day);
        if (!date.isValid())
            continue;
        // The "yMMMM" skeleton in the app's languages: Spanish joins month and year with "de".
        const bool spanish = dynamic_cast<const AppLocalizationsEs *>(&l10n) != nullptr;
        // The quotes make "de" literal text; without them the "d" would be read as the day of the
        // month.
        const QString pattern = spanish ? QStringLiteral("MMMM 'de' yyyy") : QStringLiteral("MMMM yyyy");
        return l10n.locale().toString(date, pattern);
    }
    if (!fallbackYear)
        return std::nullopt;
    QString year = trimUnicode(*fallbackYear);
    if (year.isEmpty())
        return std::nullopt;
    return year;
}

void writeBackdropPath(json::Writer &writer, const std::optional<QString> &backdrop)
{
    // The key is written even without a backdrop, so the writer must be inside an open object.
    // jsonBackdrop reads both forms back: the list as its text, null as none.
    writer.key("backdrop_path");
    if (backdrop)
        writer.startArray().value(*backdrop).endArray();
    else
        writer.null();
}

} // namespace orvanel
