#pragma once

// The account service client's failures and how callers classify them.

#include "core/utils/errors.h"

#include <exception>
#include <optional>

namespace orvanel {

// A failure of the account service client with the HTTP status when one is known.
class BackendApiException : public AppException {
public:
    explicit BackendApiException(QString message, std::optional<int> statusCode = std::nullopt)
        : AppException(std::move(message)), m_statusCode(statusCode)
    {
    }
    std::optional<int> statusCode() const { return m_statusCode; }
    std::optional<int> httpStatus() const override { return m_statusCode; }

private:
    std::optional<int> m_statusCode;
};

// A reply of another JSON shape than the call expects (an object where a list is due, or
// no JSON at all).
class BackendResponseTypeError : public AppException {
public:
    using AppException::AppException;
};

// True for a failure a retry may cure: connection failures and time-outs.
bool isTransientNetworkError(const std::exception &error);
bool isTransientNetworkError(const std::exception_ptr &error);
// The HTTP status a failure carries (an HTTP answer's, or a BackendApiException's).
std::optional<int> failureStatus(const std::exception_ptr &error);

} // namespace orvanel
