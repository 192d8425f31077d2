#pragma once

// The account store over the application's LocalStorage.

#include "core/backend/backend_account_store.h"

#include <QObject>

#include <functional>

namespace orvanel {

class LocalStorage;

class LocalStorageAccountStore : public QObject, public BackendAccountStore {
    Q_OBJECT

public:
    using CatalogCacheInvalidation = std::function<QCoro::Task<>()>;

    explicit LocalStorageAccountStore(LocalStorage &storage, QObject *parent = nullptr);

    // The catalog cache lifecycle installs the step that invalidates every profile's playlist
    // cache and archives the active one's catalog; until then that step does nothing.
    void setCatalogCacheInvalidation(CatalogCacheInvalidation step) { m_invalidateCatalogCache = std::move(step); }

    std::optional<BackendSession> getBackendSession() const override;
    QCoro::Task<> saveBackendSession(std::optional<BackendSession> session) override;
    QCoro::Task<> invalidatePlaylistCatalogCacheAfterAccountLogout() override;
    QCoro::Task<> setLastActiveProfileId(std::optional<QString> profileId) override;
    QCoro::Task<> saveEmptyViewerProfiles() override;
    QCoro::Task<> deleteAllCredentials() override;

private:
    LocalStorage &m_storage;
    CatalogCacheInvalidation m_invalidateCatalogCache;
};

// Installs the sign-out step "invalidate the playlist caches and archive the open profile's
// catalog" into the account store.
void installCatalogCacheInvalidation(LocalStorageAccountStore &accountStore, LocalStorage &storage);

} // namespace orvanel
