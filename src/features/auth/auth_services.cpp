/*
 * Checks the account form fields and turns a caught exception into text for display.
 */
#include "auth_services.h"

#include "l10n/error_texts.h"

#include "core/utils/errors.h"

#include <QCoreApplication>

namespace orvanel {

QString emailFieldError(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Just the presence of "@" is tested: "a@" passes, while blank text fails.
    if (trimmed.isEmpty() || !trimmed.contains(QLatin1Char('@')))
        return QCoreApplication::translate("OrvanelAccountScreen", "Enter a valid email");
    return {};
}

QString passwordFieldError(const QString &text)
{
    if (text.size() < 8)
        return QCoreApplication::translate("OrvanelAccountScreen", "Use at least 8 characters");
    return {};
}

QString failureDisplayText(const std::exception_ptr &error)
{
    // The prefix is removed first, so localizedErrorText receives the bare message.
    return localizedErrorText(exceptionText(error).remove(QStringLiteral("Exception: ")));
}

} // namespace orvanel
