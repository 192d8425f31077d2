#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace orvanel {

// Root of the system's exception types. Each subsystem derives its own small hierarchy.
class AppException : public std::exception {
public:
    explicit AppException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const noexcept { return m_message; }
    // The HTTP status the failure carries, when it came from an HTTP answer.
    virtual std::optional<int> httpStatus() const { return std::nullopt; }
    // False when asking again cannot help (nothing was sent, and the same cause stops it again):
    // the provider retry policy gives up at once.
    virtual bool retryCanHelp() const { return true; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A programming error (a broken invariant), never retried.
class ProgrammingError : public AppException {
public:
    using AppException::AppException;
};

// Thrown by work that was cancelled through a CancelToken.
class OperationCancelled : public AppException {
public:
    OperationCancelled() : AppException(QStringLiteral("Operation cancelled")) { }
};

// The text of any exception, for logs (pass it through the scrubber before it leaves).
QString exceptionText(const std::exception_ptr &error);

} // namespace orvanel
