#pragma once

// The account session published to the screens. Its state follows the store but is not the
// source of truth: the transport and the synchronisation always read the store.

#include "core/backend/backend_account_store.h"
#include "core/backend/backend_client.h"
#include "core/backend/local_storage_account_store.h"
#include "core/values/backend_models.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class BackendSessionNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY changed)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY changed)

public:
    // Read when an operation runs (never watched): the client may be rebuilt meanwhile.
    using StoreAccess = std::function<BackendAccountStore &()>;
    using ClientAccess = std::function<OrvanelBackendClient &()>;
    // Sends an error to crash reporting under a short context, without waiting.
    using ErrorReporter = std::function<void(std::exception_ptr, const QString &context)>;

    BackendSessionNotifier(StoreAccess store, ClientAccess client, ErrorReporter reportError, QObject *parent = nullptr,
        BackendSessionRevocationNotifier &revoked = backendSessionRevoked());

    const std::optional<BackendSession> &state() const { return m_state; }
    bool isSignedIn() const { return m_state.has_value(); }
    QString accountEmail() const { return m_state ? m_state->accountEmail.value_or(QString()) : QString(); }

    // The stored session when one is stored, otherwise the state (a refresh updates the store only).
    std::optional<BackendSession> currentSession() const;

    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<> registerAccount(QString email, QString password);
    QCoro::Task<> loginWithGoogle(QString idToken);
    // Forgets the tokens locally; no request is sent.
    QCoro::Task<> logout();
    void reloadFromStorage();
    // Fills a missing account e-mail from /api/me. Never fails.
    QCoro::Task<> hydrateAccountEmailFromBackend();

Q_SIGNALS:
    void changed();

private:
    void setState(std::optional<BackendSession> session);

    StoreAccess m_store;
    ClientAccess m_client;
    ErrorReporter m_reportError;
    std::optional<BackendSession> m_state;
};

class Scope;

// Application-scope providers. The base URL is read from the `.env` configuration on first
// read; the client and the notifier use the scope's LocalStorage. Tests install overrides
// under the same keys before the first read.
QString orvanelBackendBaseUrlProvider(Scope &scope);
// A new base URL: the next read of the client provider builds a client for it.
void setOrvanelBackendBaseUrl(Scope &scope, const QString &url);
LocalStorageAccountStore *backendAccountStoreProvider(Scope &scope);
OrvanelBackendClient *orvanelBackendClientProvider(Scope &scope);
// Not disposed while the scope lives. Failures of the e-mail completion go to reportError.
BackendSessionNotifier *backendSessionProvider(Scope &scope);

} // namespace orvanel
