#include "core/utils/json.h"
#include "core/utils/json_parse.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace orvanel::json {

namespace {

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// What a number token needs before RapidJSON 1.1.0 reads it with full precision.
enum class NumberFix {
    none,
    // All its digits are zero while it has a fraction or an exponent: some ("0e77") read as garbage.
    zero,
    // Nonzero but below 1e-323, or 1e308 and above: the full-precision road reads such numbers as
    // garbage of any sign (1e-325 as -2.2e307, 1.8e308 as NaN), or looks up a power of ten past its
    // table (a read out of bounds). They read as 0, and as "number too big" like 1e400.
    underflow,
    overflow,
    // Its significant digits start 18446744073709551615 and a fifth or more follows: rounding the
    // first twenty up wraps RapidJSON's 64-bit significand to zero and the result is garbage. It is
    // rewritten as its own shortest form, which never starts so.
    wrappedSignificand,
};

// The length of the JSON number at `p` (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, as far as it
// goes, as RapidJSON reads it), and in `fix` what it needs.
qsizetype numberLength(const char *p, qsizetype n, NumberFix &fix)
{
    qsizetype digitCount = 0;
    qsizetype integerDigits = 0;
    qsizetype firstNonZero = -1; // its index among all the digits
    char leading[21]; // the first significant digits
    int leadingCount = 0;
    auto digits = [&](qsizetype i) {
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
            if (firstNonZero < 0 && p[i] != '0')
                firstNonZero = digitCount;
            if (firstNonZero >= 0 && leadingCount < 21)
                leading[leadingCount++] = p[i];
            ++digitCount;
        }
        return i;
    };
    fix = NumberFix::none;
    qsizetype i = p[0] == '-' ? 1 : 0;
    if (i >= n || p[i] < '0' || p[i] > '9')
        return i;
    // A leading zero stands alone ("00" is two tokens to RapidJSON, and invalid).
    if (p[i] == '0') {
        ++i;
        digitCount = 1;
    } else {
        i = digits(i);
    }
    integerDigits = digitCount;
    bool more = false;
    if (i + 1 < n && p[i] == '.' && p[i + 1] >= '0' && p[i + 1] <= '9') {
        i = digits(i + 1);
        more = true;
    }
    qint64 exponent = 0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        qsizetype j = i + 1;
        const bool negative = j < n && p[j] == '-';
        if (j < n && (p[j] == '+' || p[j] == '-'))
            ++j;
        qsizetype expEnd = j;
        for (; expEnd < n && p[expEnd] >= '0' && p[expEnd] <= '9'; ++expEnd)
            exponent = std::min<qint64>(exponent * 10 + (p[expEnd] - '0'), qint64(1) << 40);
        if (expEnd > j) {
            i = expEnd;
            more = true;
            exponent = negative ? -exponent : exponent;
        } else {
            exponent = 0;
        }
    }
    if (firstNonZero < 0) {
        fix = more ? NumberFix::zero : NumberFix::none;
        return i;
    }
    // The power of ten of the first significant digit.
    const qint64 magnitude = qint64(integerDigits) - 1 - qint64(firstNonZero) + exponent;
    if (magnitude <= -324)
        fix = NumberFix::underflow;
    else if (magnitude >= 308)
        fix = NumberFix::overflow;
    else if (leadingCount == 21 && leading[20] >= '5' && std::memcmp(leading, "18446744073709551615", 20) == 0)
        fix = NumberFix::wrappedSignificand;
    return i;
}

// Calls `fix(start, length, what)` for each number outside strings that needs a fix.
template<typename F> void forEachNumberToFix(const char *p, qsizetype n, F fix)
{
    qsizetype i = 0;
    while (i < n) {
        const char c = p[i];
        if (c == '"') {
            for (++i; i < n && p[i] != '"'; ++i) {
                if (p[i] == '\\')
                    ++i;
            }
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            NumberFix what = NumberFix::none;
            const qsizetype length = std::max<qsizetype>(1, numberLength(p + i, n - i, what));
            if (what != NumberFix::none)
                fix(i, length, what);
            i += length;
        } else {
            ++i;
        }
    }
}

// Never longer than the number it replaces. A zero or an underflow becomes "0.0" or "-0.0" and
// blanks (such a number has at least three characters); when a number character follows (the
// text is invalid there anyway), a bare "0", so the rewrite never joins that character into a
// new number. An overflow becomes "1e999" (at least "1e308" stood there), which RapidJSON
// reports as a number too big.
void rewriteNumber(char *p, qsizetype length, NumberFix what, bool numberFollows)
{
    const bool negative = p[0] == '-';
    QByteArrayView text;
    std::string compact;
    if (what == NumberFix::wrappedSignificand) {
        // At least 21 digits stood there; the shortest form has at most 17, a point and an
        // exponent of at most four characters ("e-99" and beyond only come from longer tokens).
        double value = 0;
        std::from_chars(p, p + length, value);
        char shortest[32];
        const std::to_chars_result end
            = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
        // "1.8e+20" → "1.8e20", "1.8e-05" → "1.8e-5".
        const std::string_view form(shortest, static_cast<std::size_t>(end.ptr - shortest));
        const std::size_t e = form.find('e');
        compact = form.substr(0, e + 1);
        std::string_view exponent = form.substr(e + 1);
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            if (exponent[0] == '-')
                compact += '-';
            exponent.remove_prefix(1);
        }
        while (exponent.size() > 1 && exponent[0] == '0')
            exponent.remove_prefix(1);
        compact += exponent;
        if (static_cast<qsizetype>(compact.size()) > length)
            return; // cannot happen (see above); left as it stood rather than cut
        text = QByteArrayView(compact.data(), static_cast<qsizetype>(compact.size()));
    } else if (what == NumberFix::overflow)
        text = negative ? QByteArrayView("-1e999") : QByteArrayView("1e999");
    else if (numberFollows)
        text = negative ? QByteArrayView("-0") : QByteArrayView("0");
    else
        text = negative ? QByteArrayView("-0.0") : QByteArrayView("0.0");
    std::memcpy(p, text.data(), text.size());
    std::memset(p + text.size(), ' ', length - text.size());
}

void rewriteNumbers(char *p, qsizetype n)
{
    forEachNumberToFix(p, n, [&](qsizetype at, qsizetype length, NumberFix what) {
        rewriteNumber(p + at, length, what, at + length < n && isNumberChar(p[at + length]));
    });
}

} // namespace

void parseFullPrecision(Document &doc, QByteArrayView utf8)
{
    bool found = false;
    forEachNumberToFix(utf8.data(), utf8.size(), [&](qsizetype, qsizetype, NumberFix) { found = true; });
    if (!found) {
        doc.Parse<rapidjson::kParseFullPrecisionFlag>(utf8.data(), static_cast<size_t>(utf8.size()));
        return;
    }
    QByteArray copy = utf8.toByteArray();
    rewriteNumbers(copy.data(), copy.size());
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(copy.constData(), static_cast<size_t>(copy.size()));
}

void parseFullPrecisionInsitu(Document &doc, char *text, qsizetype size)
{
    rewriteNumbers(text, size);
    doc.ParseInsitu<rapidjson::kParseFullPrecisionFlag>(text);
}

std::optional<Document> parse(QByteArrayView utf8)
{
    return parse(utf8, nullptr);
}

std::optional<Document> parse(QByteArrayView utf8, QString *error)
{
    Document doc;
    parseFullPrecision(doc, utf8);
    if (doc.HasParseError()) {
        if (error)
            *error = QString::fromUtf8(rapidjson::GetParseError_En(doc.GetParseError()));
        return std::nullopt;
    }
    return doc;
}

std::unique_ptr<Document> parseShared(QByteArrayView utf8)
{
    auto doc = std::make_unique<Document>();
    parseFullPrecision(*doc, utf8);
    if (doc->HasParseError())
        return nullptr;
    return doc;
}

QString toQString(const Value &v)
{
    return v.IsString() ? QString::fromUtf8(v.GetString(), static_cast<qsizetype>(v.GetStringLength())) : QString();
}

QByteArray serialize(const Value &v)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

const Value *member(const Value &obj, const char *key)
{
    if (!obj.IsObject())
        return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

const Value *member(const Value *obj, const char *key)
{
    return obj ? member(*obj, key) : nullptr;
}

std::optional<QString> optString(const Value *v)
{
    if (!v || !v->IsString())
        return std::nullopt;
    return toQString(*v);
}

std::optional<std::int64_t> optInt(const Value *v)
{
    if (!v)
        return std::nullopt;
    // An unsigned integer that is no int64 is past the range, not a negative number.
    if (v->IsInt64())
        return v->GetInt64();
    return std::nullopt;
}

std::optional<double> optNumber(const Value *v)
{
    if (!v || !v->IsNumber())
        return std::nullopt;
    return v->GetDouble();
}

std::optional<bool> optBool(const Value *v)
{
    if (!v || !v->IsBool())
        return std::nullopt;
    return v->GetBool();
}

QString string(const Value *v, const QString &fallback)
{
    return optString(v).value_or(fallback);
}

std::int64_t integer(const Value *v, std::int64_t fallback)
{
    return optInt(v).value_or(fallback);
}

double number(const Value *v, double fallback)
{
    return optNumber(v).value_or(fallback);
}

bool boolean(const Value *v, bool fallback)
{
    return optBool(v).value_or(fallback);
}

bool isObject(const Value *v)
{
    return v && v->IsObject();
}

bool isArray(const Value *v)
{
    return v && v->IsArray();
}

QStringList stringList(const Value *v)
{
    QStringList out;
    if (!isArray(v))
        return out;
    out.reserve(static_cast<qsizetype>(v->Size()));
    for (const auto &item : v->GetArray()) {
        if (item.IsString())
            out.append(toQString(item));
    }
    return out;
}

QVariant toVariant(const Value &v)
{
    if (v.IsNull())
        return QVariant();
    if (v.IsBool())
        return QVariant(v.GetBool());
    if (v.IsInt64())
        return QVariant(static_cast<qlonglong>(v.GetInt64()));
    if (v.IsNumber())
        return QVariant(v.GetDouble());
    if (v.IsString())
        return QVariant(toQString(v));
    if (v.IsArray()) {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(v.Size()));
        for (const auto &item : v.GetArray())
            list.append(toVariant(item));
        return list;
    }
    QVariantMap map;
    for (const auto &m : v.GetObject())
        map.insert(toQString(m.name), toVariant(m.value));
    return map;
}

void fromVariant(const QVariant &v, Value &out, Document::AllocatorType &alloc)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        out.SetBool(v.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
        out.SetInt64(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out.SetDouble(v.toDouble());
        return;
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        out.SetString(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()), alloc);
        return;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        out.SetArray();
        const QVariantList list = v.toList();
        out.Reserve(static_cast<rapidjson::SizeType>(list.size()), alloc);
        for (const QVariant &item : list) {
            Value element;
            fromVariant(item, element, alloc);
            out.PushBack(element, alloc);
        }
        return;
    }
    case QMetaType::QVariantMap: {
        out.SetObject();
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QByteArray name = it.key().toUtf8();
            Value key(name.constData(), static_cast<rapidjson::SizeType>(name.size()), alloc);
            Value element;
            fromVariant(it.value(), element, alloc);
            out.AddMember(key, element, alloc);
        }
        return;
    }
    default:
        out.SetNull();
        return;
    }
}

Writer::Writer() : m_writer(m_buffer) { }
Writer::~Writer() = default;

Writer &Writer::startObject()
{
    m_writer.StartObject();
    return *this;
}
Writer &Writer::endObject()
{
    m_writer.EndObject();
    return *this;
}
Writer &Writer::startArray()
{
    m_writer.StartArray();
    return *this;
}
Writer &Writer::endArray()
{
    m_writer.EndArray();
    return *this;
}

Writer &Writer::key(const char *name)
{
    m_writer.Key(name);
    return *this;
}

Writer &Writer::key(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    m_writer.Key(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()), true);
    return *this;
}

Writer &Writer::value(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    m_writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()), true);
    return *this;
}

Writer &Writer::value(const char *text)
{
    m_writer.String(text);
    return *this;
}

Writer &Writer::value(std::int64_t number)
{
    m_writer.Int64(number);
    return *this;
}

Writer &Writer::value(double number)
{
    m_writer.Double(number);
    return *this;
}

Writer &Writer::value(bool flag)
{
    m_writer.Bool(flag);
    return *this;
}

Writer &Writer::null()
{
    m_writer.Null();
    return *this;
}

Writer &Writer::value(const Value &v)
{
    v.Accept(m_writer);
    return *this;
}

Writer &Writer::raw(QByteArrayView json)
{
    m_writer.RawValue(json.data(), static_cast<size_t>(json.size()), rapidjson::kObjectType);
    return *this;
}

Writer &Writer::field(const char *name, const std::optional<QString> &v)
{
    if (v)
        key(name).value(*v);
    return *this;
}

Writer &Writer::field(const char *name, const std::optional<std::int64_t> &v)
{
    if (v)
        key(name).value(*v);
    return *this;
}

Writer &Writer::field(const char *name, const std::optional<double> &v)
{
    if (v)
        key(name).value(*v);
    return *this;
}

Writer &Writer::field(const char *name, const std::optional<bool> &v)
{
    if (v)
        key(name).value(*v);
    return *this;
}

Writer &Writer::nullable(const char *name, const std::optional<QString> &v)
{
    key(name);
    return v ? value(*v) : null();
}

Writer &Writer::nullable(const char *name, const std::optional<std::int64_t> &v)
{
    key(name);
    return v ? value(*v) : null();
}

Writer &Writer::nullable(const char *name, const std::optional<double> &v)
{
    key(name);
    return v ? value(*v) : null();
}

QByteArray Writer::data() const
{
    return QByteArray(m_buffer.GetString(), static_cast<qsizetype>(m_buffer.GetSize()));
}

} // namespace orvanel::json
