#pragma once

// Tolerant readers of the values exchanged with the account: stored history fields (any
// QVariant) and the texts of account preferences. None of them fails.

#include "core/utils/json.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace orvanel::sync_values {

// An integer unchanged; another number truncated toward zero; else its text parsed as an
// integer; else 0.
qint64 readIntValue(const QVariant &value);
// A number as a real; else its text parsed as a real; else 0.0.
double readDoubleValue(const QVariant &value);
// The value's text, trimmed; none for null, empty text or "null" in any letter case.
std::optional<QString> readOptionalStringValue(const QVariant &value);
std::optional<QString> readOptionalStringValue(const json::Value *value);
// "true" / "false" (trimmed, any case); otherwise whether the untrimmed text is the JSON value
// true.
bool readBoolValue(const QString &text);
// A JSON list, normalised as a category order; otherwise the comma-separated parts.
QStringList readStringListValue(const QString &text);
// A JSON list's element texts; otherwise the comma-separated parts, trimmed, empties dropped.
QSet<QString> readStringSetValue(const QString &text);

} // namespace orvanel::sync_values
