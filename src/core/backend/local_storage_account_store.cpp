#include "core/backend/local_storage_account_store.h"

#include "core/storage/local_storage.h"

namespace orvanel {

LocalStorageAccountStore::LocalStorageAccountStore(LocalStorage &storage, QObject *parent)
    : QObject(parent), m_storage(storage)
{
}

std::optional<BackendSession> LocalStorageAccountStore::getBackendSession() const
{
    return m_storage.getBackendSession();
}

QCoro::Task<> LocalStorageAccountStore::saveBackendSession(std::optional<BackendSession> session)
{
    co_await m_storage.saveBackendSession(std::move(session));
}

QCoro::Task<> LocalStorageAccountStore::invalidatePlaylistCatalogCacheAfterAccountLogout()
{
    if (m_invalidateCatalogCache)
        co_await m_invalidateCatalogCache();
}

QCoro::Task<> LocalStorageAccountStore::setLastActiveProfileId(std::optional<QString> profileId)
{
    co_await m_storage.setLastActiveProfileId(std::move(profileId));
}

QCoro::Task<> LocalStorageAccountStore::saveEmptyViewerProfiles()
{
    co_await m_storage.saveViewerProfiles({});
}

QCoro::Task<> LocalStorageAccountStore::deleteAllCredentials()
{
    co_await m_storage.deleteAllCredentials();
}

} // namespace orvanel
