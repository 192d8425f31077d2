/*
 * Reads synchronised preference values, which may arrive as variants, JSON values or plain text,
 * into typed results. Numbers of a native type are used directly, and other variants go through
 * their stored text form. Lists and sets are tried as JSON first and then as comma-separated text.
 * Input that cannot be read gives zero, false, none or an empty collection.
 */
#include "core/values/preference_sync_values.h"

#include "core/models/category_order.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"
#include "core/values/backend_models.h"
#include "core/values/preference_enums.h"
#include "core/values/sync_types.h"

namespace orvanel::sync_values {

namespace {
bool isIntegerType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Element texts of a JSON list (numbers in their display form, null elements as "null").
QStringList elementTexts(const json::Value &list)
{
    QStringList out;
    // Null is handled apart because textOf would give the empty text for it.
    for (const auto &item : list.GetArray())
        out.append(item.IsNull() ? QStringLiteral("null") : backend_json::textOf(&item));
    return out;
}
} // namespace

qint64 readIntValue(const QVariant &value)
{
    if (isIntegerType(value))
        return value.toLongLong();
    // A real for which wholeNumber gives no result reads as 0.
    if (value.typeId() == QMetaType::Double)
        return wholeNumber(value.toDouble()).value_or(0);
    if (!value.isValid())
        return 0;
    return sync_types::parseInteger(storedValueText(value)).value_or(0);
}

double readDoubleValue(const QVariant &value)
{
    if (isIntegerType(value) || value.typeId() == QMetaType::Double)
        return value.toDouble();
    if (!value.isValid())
        return 0.0;
    bool ok = false;
    const double parsed = trimUnicode(storedValueText(value)).toDouble(&ok);
    return ok ? parsed : 0.0;
}

namespace {
std::optional<QString> presentText(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    // "null" counts as absent in any case, since storedValueText produces that word for a null
    // variant.
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return trimmed;
}
} // namespace

std::optional<QString> readOptionalStringValue(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    return presentText(storedValueText(value));
}

std::optional<QString> readOptionalStringValue(const json::Value *value)
{
    if (!value || value->IsNull())
        return std::nullopt;
    return presentText(backend_json::textOf(value));
}

// Only a boolean counts: "1" parses as a JSON number and "yes" does not parse, so both give false.
bool readBoolValue(const QString &text)
{
    const QString lowered = trimUnicode(text).toLower();
    if (lowered == u"true")
        return true;
    if (lowered == u"false")
        return false;
    const auto doc = json::parse(text.toUtf8());
    return doc && doc->IsBool() && doc->GetBool();
}

QStringList readStringListValue(const QString &text)
{
    const auto doc = json::parse(text.toUtf8());
    if (doc && doc->IsArray())
        return normalizeCategoryOrderIds(&*doc);
    // Splitting blank text would give one blank piece, so it returns an empty list first.
    if (trimUnicode(text).isEmpty())
        return {};
    return normalizeCategoryOrderIds(text.split(QLatin1Char(',')));
}

QSet<QString> readStringSetValue(const QString &text)
{
    QSet<QString> out;
    const auto doc = json::parse(text.toUtf8());
    if (doc && doc->IsArray()) {
        // List elements are kept as they are, blanks and outer spaces included, whereas the comma
        // form below trims and drops blanks: " a, ,b" gives "a" and "b".
        for (const QString &item : elementTexts(*doc))
            out.insert(item);
        return out;
    }
    if (trimUnicode(text).isEmpty())
        return out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString trimmed = trimUnicode(part);
        if (!trimmed.isEmpty())
            out.insert(trimmed);
    }
    return out;
}

} // namespace orvanel::sync_values
