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
    QT_TRANSLATE_NOOP("ErrorText", "Playlist loading cancelled"),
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

// The account service's error codes that a viewer can meet, as sentences.
struct CodeText {
    const char *code;
    const char *text;
};
constexpr CodeText kAccountCodes[] = {
    {"invalid_credentials", QT_TRANSLATE_NOOP("ErrorText", "Wrong e-mail or password.")},
    {"invalid_email", QT_TRANSLATE_NOOP("ErrorText", "This e-mail address is not valid.")},
    {"password_too_short", QT_TRANSLATE_NOOP("ErrorText", "The password is too short.")},
    {"email_already_registered", QT_TRANSLATE_NOOP("ErrorText", "An account already exists for this e-mail address.")},
    {"email_not_verified", QT_TRANSLATE_NOOP("ErrorText", "This e-mail address is not verified yet.")},
    {"invalid_current_password", QT_TRANSLATE_NOOP("ErrorText", "The current password is wrong.")},
    {"rate_limited", QT_TRANSLATE_NOOP("ErrorText", "Too many attempts. Try again in a moment.")},
};

} // namespace

QString localizedErrorText(const QString &message)
{
    // A client failure may lead the service's code with its transport kind in brackets.
    QStringView code(message);
    if (code.startsWith(u'[')) {
        const qsizetype end = code.indexOf(QLatin1String("] "));
        if (end > 0)
            code = code.mid(end + 2);
    }
    for (const CodeText &known : kAccountCodes) {
        if (code == QLatin1String(known.code))
            return QCoreApplication::translate(kContext, known.text);
    }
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
