/*
 * Classifies caught failures by their dynamic type, answering false or no status for types it does
 * not recognise.
 */
#include "core/backend/backend_errors.h"

#include "core/utils/http_client.h"

namespace orvanel {

bool isTransientNetworkError(const std::exception &error)
{
    const auto *http = dynamic_cast<const HttpError *>(&error);
    if (!http)
        return false;
    switch (http->kind()) {
    case HttpErrorKind::Connection:
    case HttpErrorKind::ConnectTimeout:
    case HttpErrorKind::ReceiveTimeout:
        return true;
    // Kinds not listed, including any added later, count as not transient.
    default:
        return false;
    }
}

bool isTransientNetworkError(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined behaviour, so this check must come first.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isTransientNetworkError(e);
    } catch (...) {
        return false;
    }
}

std::optional<int> failureStatus(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        // Rethrowing is how the stored exception's type is recovered; the handlers below then pick
        // the matching status accessor.
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return e.httpStatus();
    } catch (const BackendApiException &e) {
        return e.statusCode();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace orvanel
