/*
 * Reduces an exception to a short fixed phrase by its dynamic type and, for an HttpError, its
 * kind. The exception's own text is never read, so nothing from it can reach a log line through
 * here.
 */
#include "core/utils/error_words.h"

#include "core/utils/http_client.h"

namespace orvanel {

QString errorKindForLog(const std::exception &error)
{
    const auto *http = dynamic_cast<const HttpError *>(&error);
    if (!http)
        return QStringLiteral("error");
    switch (http->kind()) {
    case HttpErrorKind::ConnectTimeout:
        return QStringLiteral("connection timeout");
    case HttpErrorKind::ReceiveTimeout:
        return QStringLiteral("receive timeout");
    case HttpErrorKind::Connection:
        return QStringLiteral("connection error");
    case HttpErrorKind::BadStatus:
        // The status is optional, so an answer without one still gets a phrase.
        if (const auto status = http->httpStatus())
            return QStringLiteral("HTTP status %1").arg(*status);
        return QStringLiteral("bad response");
    case HttpErrorKind::Cancelled:
        return QStringLiteral("cancelled");
    case HttpErrorKind::Redirect:
        return QStringLiteral("redirect refused");
    case HttpErrorKind::Certificate:
        return QStringLiteral("bad certificate");
    case HttpErrorKind::Protocol:
        return QStringLiteral("protocol error");
    }
    return QStringLiteral("error");
}

QString errorKindForLog(const std::exception_ptr &error)
{
    try {
        // Rethrowing is the way to reach the object behind the pointer. The pointer must not be
        // null, as rethrowing null is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorKindForLog(e);
    } catch (...) {
        return QStringLiteral("error");
    }
}

} // namespace orvanel
