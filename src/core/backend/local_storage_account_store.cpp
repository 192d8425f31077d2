/*
 * Backs the account store with the application's LocalStorage: session, last active profile,
 * viewer profile and credential operations are handed straight to the referenced storage object.
 * The catalog cache step at logout takes another path, through a callable that
 * installCatalogCacheInvalidation supplies and that builds a PlaylistState when it runs.
 */
#include "core/backend/local_storage_account_store.h"

#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"

#include <QPointer>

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
    // Calling an empty std::function throws std::bad_function_call, so the step is tested before
    // use.
    if (m_invalidateCatalogCache)
        co_await m_invalidateCatalogCache();
}

QCoro::Task<> LocalStorageAccountStore::setLastActiveProfileId(std::optional<QString> profileId)
{
    co_await m_storage.setLastActiveProfileId(std::move(profileId));
}

QCoro::Task<> LocalStorageAccountStore::saveEmptyViewerProfiles()
{
    const QList<ViewerProfile> none;
    co_await m_storage.saveViewerProfiles(none);
}

QCoro::Task<> LocalStorageAccountStore::deleteAllCredentials()
{
    co_await m_storage.deleteAllCredentials();
}

namespace {
QCoro::Task<> invalidateCatalogCachesAfterLogout(QPointer<LocalStorage> storage)
{
    // The QPointer turns null once the storage is destroyed, so a step that starts after that ends
    // without touching it.
    if (!storage)
        co_return;
    PlaylistState state(*storage);
    co_await state.invalidatePlaylistCatalogCacheAfterAccountLogout();
}
} // namespace

void installCatalogCacheInvalidation(LocalStorageAccountStore &accountStore, LocalStorage &storage)
{
    QPointer<LocalStorage> guarded(&storage);
    accountStore.setCatalogCacheInvalidation([guarded] { return invalidateCatalogCachesAfterLogout(guarded); });
}

} // namespace orvanel
