/*
 * Exposes the account form to QML as bindable properties and invokable actions. What the view
 * writes has a change signal per property, while the flags and messages the model works out share
 * stateChanged, so one emission makes their bindings read again. The sign-in actions return at
 * once and report back through those shared properties.
 */
#pragma once

// The account screen's state and actions: e-mail sign-in or account creation, Google
// sign-in, the legal links. Checks run only when the primary button submits; switching the
// mode keeps the fields, the error text and the terms flag.

#include "auth_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The services are neither owned nor required: without them the Google button is unavailable and
// documents cannot be opened.
class AccountScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::AuthServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // The UI language ("fr", "fr_FR", ...): chooses the legal documents' language.
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(bool registerMode READ registerMode NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(bool passwordShown READ passwordShown NOTIFY stateChanged)
    Q_PROPERTY(bool termsAccepted READ termsAccepted NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
    Q_PROPERTY(bool googleAvailable READ isGoogleAvailable NOTIFY servicesChanged)

public:
    explicit AccountScreenModel(QObject *parent = nullptr);

    AuthServices *services() const { return m_services; }
    void setServices(AuthServices *services);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString &code);

    bool registerMode() const { return m_registerMode; }
    bool isBusy() const { return m_busy; }
    bool passwordShown() const { return m_passwordShown; }
    bool termsAccepted() const { return m_termsAccepted; }
    QString errorText() const { return m_errorText; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    // Its property notifies through servicesChanged, so the flag has to be set on the services
    // before they are handed over; changing it later updates no binding.
    bool isGoogleAvailable() const { return m_services && m_services->googleAvailable; }

    // Ignored while a sign-in runs. Field errors stop it before the terms are considered, and
    // nothing is sent until all checks pass.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void toggleRegisterMode();
    Q_INVOKABLE void togglePasswordShown();
    Q_INVOKABLE void toggleTermsAccepted();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();

    static QString googleFailureText();

Q_SIGNALS:
    void servicesChanged();
    void emailChanged();
    void passwordChanged();
    void languageCodeChanged();
    void stateChanged();

private:
    // The arguments are copies kept by the coroutine, so editing the fields or switching the mode
    // does not alter a running call.
    QCoro::Task<> runSignIn(bool registering, QString email, QString password);
    QCoro::Task<> runGoogleSignIn();
    // Leaves m_busy set on success; a failure is thrown to the calling coroutine, which resets it.
    QCoro::Task<> afterSignIn(AuthServices *services);
    QCoro::Task<> openDocument(QString url);
    QString documentLanguage() const;

    // Reads as null once the services are destroyed, hence the tests before each use.
    QPointer<AuthServices> m_services;
    QString m_email;
    QString m_password;
    QString m_languageCode;
    bool m_registerMode = false;
    // Shared by e-mail and Google sign-in, so one cannot start while the other runs. Cleared by
    // failure alone.
    bool m_busy = false;
    bool m_passwordShown = false;
    bool m_termsAccepted = false;
    // The message for the form as a whole; cleared when a sign-in starts, but kept when a field
    // check fails.
    QString m_errorText;
    // Both field messages are recomputed on each submit that is not ignored; typing and Google
    // sign-in leave them as they are.
    QString m_emailError;
    QString m_passwordError;
};

} // namespace orvanel
