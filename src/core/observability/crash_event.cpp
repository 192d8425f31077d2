/*
 * Turns an exception into a crash event and the event into its JSON body. fromException fills in
 * the id, the time and a single exception; environment, transaction, tags, breadcrumbs and request
 * stay unset until a caller adds them, which has to happen before toJson. Values of mixed type in
 * breadcrumb data are written recursively.
 */
#include "core/observability/crash_event.h"

#include "core/utils/errors.h"
#include "core/utils/json.h"

#include <QUuid>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace orvanel {

namespace {

QString demangle(const char *name)
{
    int status = 0;
    // The returned buffer is allocated with malloc, so it is released with std::free, and only
    // after the text has been copied. On failure the raw name is used, and freeing null does
    // nothing.
    char *readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString out = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return out;
}

QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Writes a value by its stored type and calls itself for the contents of maps and lists.
void writeVariant(json::Writer &w, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        w.null();
        return;
    case QMetaType::Bool:
        w.value(v.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        w.value(static_cast<std::int64_t>(v.toLongLong()));
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Unsigned 64-bit values can exceed int64, so they go out as doubles; above 2^53 the
        // lowest digits may be rounded.
        w.value(v.toDouble());
        return;
    case QMetaType::QVariantMap: {
        w.startObject();
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            w.key(it.key());
            writeVariant(w, it.value());
        }
        w.endObject();
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        w.startArray();
        for (const QVariant &item : v.toList())
            writeVariant(w, item);
        w.endArray();
        return;
    }
    default:
        // Other types are written as their text, which is empty for a type QVariant cannot convert
        // to a string.
        w.value(v.toString());
    }
}

void writeStringMap(json::Writer &w, const char *name, const std::optional<StringMap> &map)
{
    // An unset map writes no key at all, while a set but empty one writes {}.
    if (!map)
        return;
    w.key(name).startObject();
    for (auto it = map->cbegin(); it != map->cend(); ++it)
        w.key(it.key()).value(it.value());
    w.endObject();
}

} // namespace

QString exceptionTypeName(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so it is ruled out first.
    if (!error)
        return QStringLiteral("unknown");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Caught by reference, so typeid sees the type actually thrown and not just
        // std::exception.
        return demangle(typeid(e).name());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

// A null `error` still gives an event, with type "unknown" and no message.
CrashEvent CrashEvent::fromException(
    const std::exception_ptr &error, QString stackTrace, QString mechanism, bool handled)
{
    CrashEvent event;
    // Id128 leaves out the braces and hyphens of the usual UUID form.
    event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    event.timestamp = QDateTime::currentDateTimeUtc();
    CrashException exception;
    exception.type = exceptionTypeName(error);
    if (error)
        exception.value = exceptionText(error);
    // Where it was thrown, when nothing better was given.
    exception.stackTrace = stackTrace.isEmpty() ? thrownStackTrace(error) : std::move(stackTrace);
    exception.mechanism = std::move(mechanism);
    exception.handled = handled;
    event.exceptions = QList<CrashException> {exception};
    return event;
}

QByteArray CrashEvent::toJson() const
{
    json::Writer w;
    w.startObject();
    w.key("event_id").value(eventId);
    w.key("timestamp").value(isoUtc(timestamp));
    w.key("platform").value("native");
    w.key("level").value(level);
    w.field("environment", environment);
    w.field("transaction", transaction);
    writeStringMap(w, "tags", tags);
    // A set but empty list still writes "exception" with an empty "values" array.
    if (exceptions) {
        w.key("exception").startObject().key("values").startArray();
        for (const CrashException &e : *exceptions) {
            w.startObject();
            w.key("type").value(e.type);
            w.field("value", e.value);
            if (!e.stackTrace.isEmpty())
                w.key("stacktrace").value(e.stackTrace);
            w.key("mechanism").startObject();
            w.key("type").value(e.mechanism);
            w.key("handled").value(e.handled);
            // Closes "mechanism"; the next call closes the exception itself.
            w.endObject();
            w.endObject();
        }
        w.endArray().endObject();
    }
    if (breadcrumbs) {
        w.key("breadcrumbs").startObject().key("values").startArray();
        for (const Breadcrumb &b : *breadcrumbs) {
            w.startObject();
            w.key("timestamp").value(isoUtc(b.timestamp));
            w.field("category", b.category);
            w.field("level", b.level);
            w.field("message", b.message);
            if (b.data) {
                // The key is written first because writeVariant puts out only a value.
                w.key("data");
                writeVariant(w, *b.data);
            }
            w.endObject();
        }
        w.endArray().endObject();
    }
    if (request) {
        w.key("request").startObject();
        w.field("url", request->url);
        w.field("query_string", request->queryString);
        writeStringMap(w, "headers", request->headers);
        w.endObject();
    }
    w.endObject();
    return w.data();
}

} // namespace orvanel
