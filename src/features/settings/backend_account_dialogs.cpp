/*
 * Runs the sign-in, registration and password-change forms: it holds the typed texts, checks them
 * on submit, calls the backend and reports the outcome by signals. Both submit coroutines take the
 * same path: refuse when busy, closed or without services, store the field errors, mark the dialog
 * busy, await the request, then finish or show the failure. The shared base holds the busy, error
 * and open state. Since a dialog can be destroyed during the await, the code after it reaches
 * members through a QPointer.
 */
#include "backend_account_dialogs.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/utils/async.h"
#include "core/utils/errors.h"
#include "core/utils/provider.h"
#include "l10n/app_translations.h"
#include "l10n/error_texts.h"

namespace orvanel {

// Trims before checking, so " a@b " passes as "a@b". Beyond being non-empty, the text only has to
// contain an "@"; no other part of the address is examined.
QString accountEmailError(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !trimmed.contains(QLatin1Char('@')))
        return BackendAuthDialogModel::tr("Enter a valid email");
    return {};
}

// The size is in UTF-16 units: seven plain letters are refused, eight pass, and an emoji outside
// the basic plane counts as two. Both dialogs use this check, so the message is looked up in the
// sign-in dialog's translation context.
QString accountPasswordLengthError(const QString &text)
{
    // Not trimmed: spaces count.
    if (text.size() < 8)
        return BackendAuthDialogModel::tr("Use at least 8 characters");
    return {};
}

QString accountRequiredError(const QString &text)
{
    if (text.isEmpty())
        return ChangePasswordDialogModel::tr("Required");
    return {};
}

// An exact, case-sensitive comparison. Two empty texts match here; the length check on the new
// password is what stops that case.
QString accountConfirmationError(const QString &confirmation, const QString &newPassword)
{
    if (confirmation != newPassword)
        return ChangePasswordDialogModel::tr("Passwords do not match");
    return {};
}

QString accountFailureText(const std::exception_ptr &error)
{
    return localizedErrorText(exceptionText(error).remove(QStringLiteral("Exception: ")));
}

void AccountDialogBase::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void AccountDialogBase::dismiss()
{
    finish(false);
}

// Closes at most once per instance. The flag drops before the signals, so a handler that calls
// dismiss() in turn returns at once, and a request that succeeds after a cancel cannot emit a
// second result.
void AccountDialogBase::finish(bool accepted)
{
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT stateChanged();
    Q_EMIT finished(accepted);
}

// Sets both values before the single signal, so bindings see them change together. An empty error
// clears the previous failure.
void AccountDialogBase::setBusyAndError(bool busy, const QString &error)
{
    m_busy = busy;
    m_error = error;
    Q_EMIT stateChanged();
}

// Sign-in and registration.

BackendAuthDialogModel::BackendAuthDialogModel(QObject *parent) : AccountDialogBase(parent)
{
    // The title and labels are translated inside their getters, so re-emitting stateChanged is
    // enough to make bindings read them in the new language.
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, &AccountDialogBase::stateChanged);
}

void BackendAuthDialogModel::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT fieldsChanged();
}

void BackendAuthDialogModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT fieldsChanged();
}

QString BackendAuthDialogModel::title() const
{
    return m_registerMode ? tr("Create your OrvanelTV account") : tr("Connect OrvanelTV account");
}

QString BackendAuthDialogModel::submitLabel() const
{
    return m_registerMode ? tr("Create account") : tr("Connect");
}

QString BackendAuthDialogModel::modeLinkText() const
{
    return m_registerMode ? tr("I already have a OrvanelTV account") : tr("Create a OrvanelTV account");
}

void BackendAuthDialogModel::toggleRegisterMode()
{
    // Texts and the current error stay.
    if (m_busy)
        return;
    m_registerMode = !m_registerMode;
    Q_EMIT stateChanged();
}

void BackendAuthDialogModel::togglePasswordShown()
{
    m_passwordShown = !m_passwordShown;
    Q_EMIT stateChanged();
}

void BackendAuthDialogModel::submit()
{
    runDetached(_submit(), QStringLiteral("settings_account_sign_in"));
}

QCoro::Task<> BackendAuthDialogModel::_submit()
{
    if (m_busy || !m_open || !m_services)
        co_return;
    // Both checks run before either result is tested, so two bad fields show their messages in one
    // go. A valid field stores an empty string, which clears its message from an earlier submit.
    m_emailError = accountEmailError(m_email);
    m_passwordError = accountPasswordLengthError(m_password);
    if (!m_emailError.isEmpty() || !m_passwordError.isEmpty()) {
        Q_EMIT stateChanged();
        co_return;
    }
    QPointer<BackendAuthDialogModel> self(this);
    QPointer<Scope> scope(&m_services->scope());
    setBusyAndError(true, QString());
    // The address is sent trimmed, matching its check, while the password goes out exactly as
    // typed.
    const QString email = m_email.trimmed();
    const QString password = m_password;
    try {
        BackendSessionNotifier *session = backendSessionProvider(*scope);
        auto request = m_registerMode ? session->registerAccount(email, password) : session->login(email, password);
        co_await std::move(request);
        // Busy stays set: the dialog is closing.
        if (self)
            self->finish(true);
    } catch (...) {
        // A destroyed or dismissed dialog drops the failure. An open one leaves the busy state, so
        // the form can be submitted again.
        const QString text = accountFailureText(std::current_exception());
        if (self && self->m_open)
            self->setBusyAndError(false, text);
    }
}

// Password change.

ChangePasswordDialogModel::ChangePasswordDialogModel(QObject *parent) : AccountDialogBase(parent) { }

void ChangePasswordDialogModel::setCurrentPassword(const QString &text)
{
    if (m_current == text)
        return;
    m_current = text;
    Q_EMIT fieldsChanged();
}

void ChangePasswordDialogModel::setNewPassword(const QString &text)
{
    if (m_new == text)
        return;
    m_new = text;
    Q_EMIT fieldsChanged();
}

void ChangePasswordDialogModel::setConfirmation(const QString &text)
{
    if (m_confirmation == text)
        return;
    m_confirmation = text;
    Q_EMIT fieldsChanged();
}

void ChangePasswordDialogModel::toggleShown(int field)
{
    // The index comes from QML and selects one of three array entries, so anything outside 0 to 2
    // is ignored.
    if (field < 0 || field > 2)
        return;
    m_shown[field] = !m_shown[field];
    Q_EMIT stateChanged();
}

void ChangePasswordDialogModel::submit()
{
    runDetached(_submit(), QStringLiteral("settings_account_change_password"));
}

QCoro::Task<> ChangePasswordDialogModel::_submit()
{
    if (m_busy || !m_open || !m_services)
        co_return;
    // With an empty current password, "abc" as the new one and "abd" as its confirmation, all
    // three entries receive a message and no request is sent.
    m_fieldErrors[0] = accountRequiredError(m_current);
    m_fieldErrors[1] = accountPasswordLengthError(m_new);
    m_fieldErrors[2] = accountConfirmationError(m_confirmation, m_new);
    if (!m_fieldErrors[0].isEmpty() || !m_fieldErrors[1].isEmpty() || !m_fieldErrors[2].isEmpty()) {
        Q_EMIT stateChanged();
        co_return;
    }
    QPointer<ChangePasswordDialogModel> self(this);
    // The client of this moment; the request runs to its end even when the dialog closes.
    OrvanelBackendClient *client = orvanelBackendClientProvider(m_services->scope());
    setBusyAndError(true, QString());
    try {
        auto request = client->changePassword(m_current, m_new);
        co_await std::move(request);
        if (self)
            self->finish(true);
    } catch (...) {
        const QString text = accountFailureText(std::current_exception());
        if (self && self->m_open)
            self->setBusyAndError(false, text);
    }
}

} // namespace orvanel
