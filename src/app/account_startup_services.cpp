/*
 * Adapts the account services of one application scope to the interfaces that start-up calls.
 * plugAccountServices fills four slots of the service bundle; the adapters for the ping, the
 * keep-alive and the presence look up their provider when called, so plugging them in starts
 * nothing. They hold guarded pointers, and a start or stop after the scope has gone does nothing.
 */
#include "account_startup_services.h"

#include "core/backend/backend_keepalive_service.h"
#include "core/backend/backend_session_ping_service.h"
#include "core/backend/remote_sync_service.h"
#include "core/cast/remote_play.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

namespace {

class ScopeSessionPing final : public StartupSessionPing {
public:
    explicit ScopeSessionPing(Scope &scope) : m_scope(&scope) { }
    void start() override
    {
        if (m_scope)
            backendSessionPingProvider(*m_scope)->start();
    }
    void stop() override
    {
        if (m_scope)
            backendSessionPingProvider(*m_scope)->stop();
    }

private:
    // Becomes null when the scope is destroyed, since the shared adapter may outlive it.
    QPointer<Scope> m_scope;
};

// Reading the provider starts the keep-alive for the life of the scope.
class ScopeKeepAlive final : public StartupKeepAlive {
public:
    explicit ScopeKeepAlive(Scope &scope) : m_scope(&scope) { }
    void start() override
    {
        if (m_scope)
            backendKeepAliveProvider(*m_scope);
    }

private:
    QPointer<Scope> m_scope;
};

// Reading the provider makes the heartbeat; it beats for the life of the scope.
class ScopeRemotePresence final : public StartupRemotePresence {
public:
    explicit ScopeRemotePresence(Scope &scope) : m_scope(&scope) { }
    void start() override
    {
        if (m_scope)
            remotePresenceControllerProvider(*m_scope)->start();
    }
    // Does not touch the scope, unlike start.
    QCoro::Task<QList<QString>> incomingPlay() override { return remoteIncomingPlay(); }

private:
    QPointer<Scope> m_scope;
};

class ScopeProfileSync final : public StartupProfileSync {
public:
    explicit ScopeProfileSync(OrvanelRemoteSyncService &sync) : m_sync(&sync) { }
    QCoro::Task<> hydrateRemoteProfiles() override
    {
        // Without the service the task finishes at once, which a caller sees as success.
        if (m_sync)
            co_await m_sync->hydrateRemoteProfiles();
    }

private:
    QPointer<OrvanelRemoteSyncService> m_sync;
};

} // namespace

void plugAccountServices(AppBootstrapServices &services, Scope &scope)
{
    // Installed first because the profile adapter below wraps the returned instance, which must
    // not be null.
    OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(scope);
    services.sessionPing = std::make_shared<ScopeSessionPing>(scope);
    services.keepAlive = std::make_shared<ScopeKeepAlive>(scope);
    services.remotePresence = std::make_shared<ScopeRemotePresence>(scope);
    services.profileSync = std::make_shared<ScopeProfileSync>(*sync);
}

} // namespace orvanel
