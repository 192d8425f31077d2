#pragma once

// JSON over RapidJSON: it keeps member order (stored formats have fixed key orders) and
// tells integers from reals, which the tolerant readers rely on.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace orvanel::json {

using Value = rapidjson::Value;
using Document = rapidjson::Document;

// Parses UTF-8 JSON. Returns nullopt on a syntax error (never throws).
std::optional<Document> parse(QByteArrayView utf8);
// Parses and returns a heap document (cheap to move around between threads).
std::unique_ptr<Document> parseShared(QByteArrayView utf8);
// The same, with the parse error text when it fails.
std::optional<Document> parse(QByteArrayView utf8, QString *error);

QString toQString(const Value &v);
QByteArray serialize(const Value &v);

// Tolerant readers. `member` gives nullptr when `obj` is not an object or lacks the key.
const Value *member(const Value &obj, const char *key);
const Value *member(const Value *obj, const char *key);

// Strict-typed reads: a value of another JSON type counts as absent.
std::optional<QString> optString(const Value *v);
std::optional<std::int64_t> optInt(const Value *v); // integers only (not reals)
std::optional<double> optNumber(const Value *v); // integers or reals
std::optional<bool> optBool(const Value *v);

QString string(const Value *v, const QString &fallback = {});
std::int64_t integer(const Value *v, std::int64_t fallback = 0);
double number(const Value *v, double fallback = 0.0);
bool boolean(const Value *v, bool fallback = false);
bool isObject(const Value *v);
bool isArray(const Value *v);
// Strings of an array; non-string items are skipped. Absent or wrong type: empty.
QStringList stringList(const Value *v);

// JSON as the box store's values and back: null ⇄ invalid QVariant, integers ⇄ qlonglong,
// reals ⇄ double, objects ⇄ QVariantMap, arrays ⇄ QVariantList. A QVariant of any other
// type becomes null.
QVariant toVariant(const Value &v);
void fromVariant(const QVariant &v, Value &out, Document::AllocatorType &alloc);

// Streams JSON text with keys in the order they are written.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    Writer &startObject();
    Writer &endObject();
    Writer &startArray();
    Writer &endArray();
    Writer &key(const char *name);
    Writer &key(const QString &name);
    Writer &value(const QString &text);
    Writer &value(const char *text);
    Writer &value(std::int64_t number);
    Writer &value(int number) { return value(static_cast<std::int64_t>(number)); }
    Writer &value(double number);
    Writer &value(bool flag);
    Writer &null();
    // Copies an already built value (e.g. an extra map carried through untouched).
    Writer &value(const Value &v);
    // Writes pre-serialised JSON text as one value.
    Writer &raw(QByteArrayView json);

    // Optional helpers: write the key only when the value is present.
    Writer &field(const char *name, const std::optional<QString> &v);
    Writer &field(const char *name, const std::optional<std::int64_t> &v);
    Writer &field(const char *name, const std::optional<double> &v);
    Writer &field(const char *name, const std::optional<bool> &v);
    // Always writes the key; nullopt becomes JSON null.
    Writer &nullable(const char *name, const std::optional<QString> &v);
    Writer &nullable(const char *name, const std::optional<std::int64_t> &v);
    Writer &nullable(const char *name, const std::optional<double> &v);

    QByteArray data() const;
    QString text() const { return QString::fromUtf8(data()); }

private:
    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};

} // namespace orvanel::json
