/*
 * Drives sign-in, account creation and the legal links for the account screen. An action checks
 * its input, sets m_busy and starts a detached coroutine; the coroutine makes the service call and
 * then afterSignIn rebuilds the profiles and navigates away. A failure clears m_busy and sets the
 * error text, while success leaves m_busy set. Both the model and the services can disappear
 * during a wait, so the coroutines hold guarded pointers and test them again after resuming.
 */
#include "account_screen_model.h"

#include "core/utils/async.h"
#include "shared/legal/legal_links.h"
#include "shared/widgets/app_snack_host.h"

#include <QDebug>

namespace orvanel {

AccountScreenModel::AccountScreenModel(QObject *parent) : QObject(parent) { }

void AccountScreenModel::setServices(AuthServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void AccountScreenModel::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void AccountScreenModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void AccountScreenModel::setLanguageCode(const QString &code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    Q_EMIT languageCodeChanged();
}

QString AccountScreenModel::googleFailureText()
{
    return tr("Sign-in failed. Check your connection and try again.");
}

void AccountScreenModel::toggleRegisterMode()
{
    if (m_busy)
        return;
    m_registerMode = !m_registerMode;
    Q_EMIT stateChanged();
}

void AccountScreenModel::togglePasswordShown()
{
    // Allowed while busy, unlike the other toggles: it changes how the password is displayed, not
    // what is sent.
    m_passwordShown = !m_passwordShown;
    Q_EMIT stateChanged();
}

void AccountScreenModel::toggleTermsAccepted()
{
    if (m_busy)
        return;
    m_termsAccepted = !m_termsAccepted;
    Q_EMIT stateChanged();
}

void AccountScreenModel::submit()
{
    if (m_busy)
        return;
    // Both checks run before either result is tested, so two bad fields get their messages at
    // once. A passing check also clears that field's old message.
    m_emailError = emailFieldError(m_email);
    m_passwordError = passwordFieldError(m_password);
    if (!m_emailError.isEmpty() || !m_passwordError.isEmpty()) {
        Q_EMIT stateChanged();
        return;
    }
    // The terms matter for account creation alone, and are looked at once both fields are valid.
    if (m_registerMode && !m_termsAccepted) {
        m_errorText = tr("Accept the terms of use to create an account.");
        Q_EMIT stateChanged();
        return;
    }
    // Set before the coroutine starts, because a call that fails at once makes runSignIn clear the
    // flag; setting it afterwards would leave the screen locked.
    m_busy = true;
    m_errorText.clear();
    Q_EMIT stateChanged();
    // The e-mail is trimmed, as its check did, but the password goes out exactly as typed.
    runDetached(runSignIn(m_registerMode, m_email.trimmed(), m_password), QStringLiteral("accountScreen.submit"));
}

QCoro::Task<> AccountScreenModel::runSignIn(bool registering, QString email, QString password)
{
    QPointer<AccountScreenModel> self(this);
    QPointer<AuthServices> services = m_services;
    std::exception_ptr failure;
    try {
        if (services) {
            // A copy of the callable, so it survives the services being destroyed while the call
            // is pending.
            const AuthServices::Credentials call = registering ? services->registerAccount : services->login;
            if (call) {
                auto signingIn = call(email, password);
                co_await std::move(signingIn);
            }
        }
        // With the screen gone, the profiles are not rebuilt and nothing navigates, even though
        // the sign-in itself went through.
        if (!self)
            co_return;
        auto after = afterSignIn(services.data());
        co_await std::move(after);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success ends here with m_busy still true; past this point the model exists and there is a
    // failure to show.
    if (!failure || !self)
        co_return;
    m_busy = false;
    m_errorText = failureDisplayText(failure);
    Q_EMIT stateChanged();
}

// Takes the steps shared by both kinds of sign-in, in order: rebuild the profiles, invalidate the
// cached ones, navigate. If the rebuild throws, the later steps are skipped and the caller's catch
// reports the failure, so the viewer stays on the screen.
QCoro::Task<> AccountScreenModel::afterSignIn(AuthServices *services)
{
    QPointer<AccountScreenModel> self(this);
    QPointer<AuthServices> held(services);
    if (held && held->hydrateRemoteProfiles) {
        auto hydrating = held->hydrateRemoteProfiles();
        co_await std::move(hydrating);
    }
    if (held && held->invalidateViewerProfiles)
        held->invalidateViewerProfiles();
    // Busy stays set: the screen is left.
    if (self && held && held->navigate)
        held->navigate(QStringLiteral("/select-profile"));
}

void AccountScreenModel::signInWithGoogle()
{
    if (m_busy)
        return;
    if (!isGoogleAvailable()) {
        m_errorText = tr("Google sign-in is not available.");
        Q_EMIT stateChanged();
        return;
    }
    m_busy = true;
    m_errorText.clear();
    Q_EMIT stateChanged();
    runDetached(runGoogleSignIn(), QStringLiteral("accountScreen.google"));
}

QCoro::Task<> AccountScreenModel::runGoogleSignIn()
{
    QPointer<AccountScreenModel> self(this);
    QPointer<AuthServices> services = m_services;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that missing wiring ends like a failed sign-in: logged, with
        // the fixed text shown and the screen usable again.
        if (!services || !services->googleIdToken || !services->loginWithGoogle)
            throw AppException(QStringLiteral("Google sign-in is not wired"));
        const auto idTokenCall = services->googleIdToken;
        auto gettingToken = idTokenCall();
        const QString idToken = co_await std::move(gettingToken);
        // The services are tested again because they may have been destroyed while the token was
        // awaited, and loginWithGoogle is read from them next.
        if (!services)
            throw AppException(QStringLiteral("The account services went away"));
        const auto loginCall = services->loginWithGoogle;
        auto signingIn = loginCall(idToken);
        co_await std::move(signingIn);
        if (!self)
            co_return;
        auto after = afterSignIn(services.data());
        co_await std::move(after);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The message is for the log; the viewer sees one fixed text whatever happened.
    qDebug().noquote() << QStringLiteral("[GoogleSignIn] error: ")
            + exceptionText(failure).remove(QStringLiteral("Exception: "));
    // This test comes after the logging, so the failure is recorded even when the screen has been
    // closed.
    if (!self)
        co_return;
    m_busy = false;
    m_errorText = googleFailureText();
    Q_EMIT stateChanged();
}

QString AccountScreenModel::documentLanguage() const
{
    // "fr_FR" and "FR" both become "fr"; a code shorter than two characters is kept whole.
    return m_languageCode.left(2).toLower();
}

void AccountScreenModel::openTerms()
{
    const LegalLinks links(m_services ? m_services->backendBaseUrl : QString());
    runDetached(openDocument(links.terms(documentLanguage()).toString()), QStringLiteral("accountScreen.openTerms"));
}

void AccountScreenModel::openPrivacy()
{
    const LegalLinks links(m_services ? m_services->backendBaseUrl : QString());
    runDetached(
        openDocument(links.privacy(documentLanguage()).toString()), QStringLiteral("accountScreen.openPrivacy"));
}

// The address is taken by value because the callers pass a temporary string, which would be gone
// once this coroutine suspends.
QCoro::Task<> AccountScreenModel::openDocument(QString url)
{
    QPointer<AccountScreenModel> self(this);
    bool opened = false;
    if (m_services && m_services->launchUrl) {
        const auto launch = m_services->launchUrl;
        auto launching = launch(url);
        opened = co_await std::move(launching);
    }
    // A missing launcher and one that answers false end the same way; the message includes the
    // address so the viewer can still reach the document.
    if (!opened && self)
        showSnack(self.data(), tr("This document could not be opened.") + QLatin1Char(' ') + url);
}

} // namespace orvanel
