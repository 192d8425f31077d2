#include "l10n/error_texts.h"

#include <QCoreApplication>

namespace orvanel {

namespace {

constexpr const char *kContext = "ErrorText";

// The fixed texts of the app's own errors that can reach a screen.
constexpr const char *kFixedTexts[] = {
    QT_TRANSLATE_NOOP("ErrorText", "Connection timeout"),
    QT_TRANSLATE_NOOP("ErrorText", "Server response timeout"),
    QT_TRANSLATE_NOOP("ErrorText", "Cannot reach server"),
    QT_TRANSLATE_NOOP("ErrorText", "Cannot reach OrvanelTV backend"),
    QT_TRANSLATE_NOOP("ErrorText", "Network error"),
    QT_TRANSLATE_NOOP("ErrorText", "Empty backend response"),
    QT_TRANSLATE_NOOP("ErrorText", "Failed to change password"),
    QT_TRANSLATE_NOOP("ErrorText", "The video player could not start"),
    QT_TRANSLATE_NOOP("ErrorText", "This stream address cannot be played"),
};

// Texts made of a fixed lead ending in ": " and a detail (a status, a cause); the lead's
// translation carries its own punctuation (French puts a space before the colon).
constexpr const char *kLeads[] = {
    QT_TRANSLATE_NOOP("ErrorText", "Backend error: "),
    QT_TRANSLATE_NOOP("ErrorText", "Server error: "),
    QT_TRANSLATE_NOOP("ErrorText", "Network error: "),
    QT_TRANSLATE_NOOP("ErrorText", "The video player could not start: "),
    QT_TRANSLATE_NOOP("ErrorText", "The stream could not be loaded: "),
};

} // namespace

QString localizedErrorText(const QString &message)
{
    for (const char *text : kFixedTexts) {
        if (message == QLatin1String(text))
            return QCoreApplication::translate(kContext, text);
    }
    for (const char *lead : kLeads) {
        const QLatin1String prefix(lead);
        if (message.size() > prefix.size() && message.startsWith(prefix))
            return QCoreApplication::translate(kContext, lead) + message.mid(prefix.size());
    }
    return message;
}

QString errorMessage(const QString &message)
{
    //: Lead of a failure message; the error's text follows. Keep the trailing space.
    return QCoreApplication::translate("ErrorText", "Error: ") + localizedErrorText(message);
}

} // namespace orvanel
