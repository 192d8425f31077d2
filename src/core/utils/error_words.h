#pragma once

// Failures named in words for log lines, never by a type name.

#include <QString>

#include <exception>

namespace orvanel {

// What went wrong, without the message (which may carry a signed address): "HTTP status 404",
// "connection timeout", "connection error", ... or "error".
QString errorKindForLog(const std::exception &error);
QString errorKindForLog(const std::exception_ptr &error);

} // namespace orvanel
