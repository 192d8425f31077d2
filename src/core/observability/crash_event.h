#pragma once

// What the crash-report client sends: exception events with their breadcrumbs, tags,
// transaction and request. Absent fields stay absent (std::nullopt) all the way to the
// wire, where they are left out.

#include "core/observability/stack_trace.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>

namespace orvanel {

using StringMap = QMap<QString, QString>;

struct CrashException {
    QString type; // the C++ type of the error, demangled
    std::optional<QString> value; // its message text
    QString stackTrace; // plain text, one frame a line; empty when unknown
    QString mechanism; // how it was caught: "report", "coroutine_root", "terminate", "qt_fatal"
    bool handled = true; // false for errors nothing caught
};

struct Breadcrumb {
    QDateTime timestamp;
    std::optional<QString> category;
    std::optional<QString> level;
    std::optional<QString> message;
    std::optional<QVariantMap> data;
};

struct CrashRequest {
    std::optional<QString> url;
    std::optional<QString> queryString;
    std::optional<StringMap> headers;
};

struct CrashEvent {
    QString eventId; // 32 hexadecimal digits
    QDateTime timestamp;
    QString level = QStringLiteral("error");
    std::optional<QString> environment;
    std::optional<QString> transaction;
    std::optional<StringMap> tags;
    std::optional<QList<CrashException>> exceptions;
    std::optional<QList<Breadcrumb>> breadcrumbs;
    std::optional<CrashRequest> request;

    // A fresh event (new id, current time) carrying one exception built from `error`.
    static CrashEvent fromException(
        const std::exception_ptr &error, QString stackTrace, QString mechanism, bool handled = true);

    // The JSON body posted to the collector (the envelope is described in docs/architecture.md).
    QByteArray toJson() const;
};

// The dynamic type name of the exception held by `error` ("unknown" when it is not a std::exception).
QString exceptionTypeName(const std::exception_ptr &error);

} // namespace orvanel
