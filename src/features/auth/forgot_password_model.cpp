/*
 * Runs the password reset request as a small state machine: Idle moves to Loading on send, then to
 * Success, or back to Idle with an error text so the viewer can retry. Closing is a separate,
 * permanent flag that blocks further sends and discards a pending result.
 */
#include "forgot_password_model.h"

#include "core/backend/backend_errors.h"
#include "core/utils/async.h"

namespace orvanel {

ForgotPasswordModel::ForgotPasswordModel(QObject *parent) : QObject(parent) { }

void ForgotPasswordModel::setServices(AuthServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void ForgotPasswordModel::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void ForgotPasswordModel::close()
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT stateChanged();
}

void ForgotPasswordModel::send()
{
    // Requiring Idle rejects a second request during loading and also after success.
    if (m_closed || m_phase != Phase::Idle)
        return;
    m_emailError = emailFieldError(m_email);
    if (!m_emailError.isEmpty()) {
        Q_EMIT stateChanged();
        return;
    }
    m_phase = Phase::Loading;
    m_errorText.clear();
    Q_EMIT stateChanged();
    runDetached(runSend(m_email.trimmed()), QStringLiteral("forgotPassword.send"));
}

QCoro::Task<> ForgotPasswordModel::runSend(QString email)
{
    QPointer<ForgotPasswordModel> self(this);
    std::exception_ptr failure;
    try {
        // A missing service is thrown inside the try, so it takes the same path as a failed
        // request.
        if (!m_services || !m_services->forgotPassword)
            throw AppException(QStringLiteral("Network error"));
        const auto call = m_services->forgotPassword;
        auto sending = call(email);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    // self is tested first because reading m_closed needs a living model. After a close the
    // request may still finish, but the phase stays as it was and no signal is sent.
    if (!self || m_closed)
        co_return;
    if (!failure) {
        m_phase = Phase::Success;
    } else {
        m_phase = Phase::Idle;
        // Status 429 means too many requests, so waiting is advised; other failures share the
        // network text, whatever their cause.
        m_errorText = failureStatus(failure) == 429 ? tr("Too many attempts, please try again in a minute.")
                                                    : tr("Network error, please try again.");
    }
    Q_EMIT stateChanged();
}

} // namespace orvanel
