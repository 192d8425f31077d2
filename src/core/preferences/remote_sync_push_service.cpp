/*
 * Keeps the push service in the scope under one string key and starts its tasks detached. Each
 * push helper looks the service up anew, so a call before the installation does nothing.
 */
#include "core/preferences/remote_sync_push_service.h"

#include "core/utils/async.h"
#include "core/utils/provider.h"

namespace orvanel {

namespace {
const QString kKey = QStringLiteral("orvanelRemoteSyncServiceProvider");
}

RemoteSyncPushService *orvanelRemoteSyncServiceProvider(Scope &scope)
{
    // The cast gives null for an object of another type too, which the push helpers treat like no
    // service.
    return qobject_cast<RemoteSyncPushService *>(scope.find(kKey));
}

void installRemoteSyncService(Scope &scope, RemoteSyncPushService *service)
{
    scope.override(kKey, service);
}

void pushActivePreferences(Scope &scope)
{
    if (RemoteSyncPushService *service = orvanelRemoteSyncServiceProvider(scope))
        runDetached(service->pushPreferencesForActiveProfile(), QStringLiteral("pushPreferencesForActiveProfile"));
}

void pushActiveFavorites(Scope &scope)
{
    if (RemoteSyncPushService *service = orvanelRemoteSyncServiceProvider(scope))
        runDetached(service->pushFavoritesForActiveProfile(), QStringLiteral("pushFavoritesForActiveProfile"));
}

void pushActiveHistory(Scope &scope, bool includePreferences)
{
    // The flag travels with the history push instead of starting a second task, so the service
    // decides the order.
    if (RemoteSyncPushService *service = orvanelRemoteSyncServiceProvider(scope))
        runDetached(
            service->pushHistoryForActiveProfile(includePreferences), QStringLiteral("pushHistoryForActiveProfile"));
}

} // namespace orvanel
