#pragma once

// Masks credentials, tokens and provider stream paths in everything the crash-report client
// sends, so no secret leaves the machine in a report or a breadcrumb.

#include "core/observability/crash_event.h"

#include <QString>

#include <optional>

namespace orvanel {

// The text with every secret replaced by "***". Absent or empty texts come back unchanged.
QString scrubSensitiveText(const QString &text);
std::optional<QString> scrubSensitiveText(const std::optional<QString> &text);

// Every value scrubbed, keys unchanged. Absent or empty maps come back unchanged.
std::optional<StringMap> scrubStringMap(const std::optional<StringMap> &map);

CrashEvent scrubEvent(const CrashEvent &event);
Breadcrumb scrubBreadcrumb(const Breadcrumb &breadcrumb);

} // namespace orvanel
