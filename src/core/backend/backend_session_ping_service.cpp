/*
 * Sends a repeating ping to the account service for the stored session. start() sends one and arms
 * the timer, each tick goes through sendDetached() to _ping(), and _ping() looks in the storage
 * before it calls the client. The timer keeps running while signed out, so pings resume by
 * themselves once a session is stored.
 */
#include "core/backend/backend_session_ping_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"

namespace orvanel {

BackendSessionPingService::BackendSessionPingService(
    OrvanelBackendClient &client, LocalStorage &storage, QObject *parent, Clock &clock)
    : QObject(parent), m_client(client), m_storage(storage), m_timer(clock)
{
}

BackendSessionPingService::~BackendSessionPingService()
{
    stop();
}

void BackendSessionPingService::start()
{
    if (m_timer.isActive())
        return;
    sendDetached();
    m_timer.start(
        kPeriod, [this] { sendDetached(); }, /*repeating=*/true);
}

void BackendSessionPingService::stop()
{
    // Ends the ticks only; a ping already sent runs to its own end.
    m_timer.stop();
}

void BackendSessionPingService::sendDetached()
{
    runDetached(_ping(), QStringLiteral("sessionPing"));
}

QCoro::Task<> BackendSessionPingService::_ping()
{
    // Checked before the client is called, so a signed-out tick costs one storage read.
    if (!m_storage.getBackendSession())
        co_return;
    try {
        auto ping = m_client.postSessionPing();
        co_await std::move(ping);
    } catch (...) {
        // Silent by design: the next tick tries again.
    }
}

BackendSessionPingService *backendSessionPingProvider(Scope &scope)
{
    return scope.get<BackendSessionPingService>(QStringLiteral("backendSessionPingProvider"), [](Scope &owner) {
        return new BackendSessionPingService(
            *orvanelBackendClientProvider(owner), *localStorageProvider(owner), &owner);
    });
}

} // namespace orvanel
