#pragma once

// What the account client and the session notifier need of the local storage: the stored
// session, and the steps that wipe the local account state. The local storage implements
// it; tests pass a fake.

#include "core/values/backend_models.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class BackendAccountStore {
public:
    virtual ~BackendAccountStore() = default;

    // The stored session, or none when missing, unreadable or invalid. Never throws.
    virtual std::optional<BackendSession> getBackendSession() const = 0;
    // Stores a valid session protected at rest; none (or an invalid one) deletes it.
    virtual QCoro::Task<> saveBackendSession(std::optional<BackendSession> session) = 0;

    // The wipe steps, in the order the sign-out runs them.
    virtual QCoro::Task<> invalidatePlaylistCatalogCacheAfterAccountLogout() = 0;
    virtual QCoro::Task<> setLastActiveProfileId(std::optional<QString> profileId) = 0;
    virtual QCoro::Task<> saveEmptyViewerProfiles() = 0;
    virtual QCoro::Task<> deleteAllCredentials() = 0;
};

// The local account state forgotten: catalog caches invalidated (the active profile's
// archived), session deleted, last active profile cleared, profile list emptied, every
// playlist credential deleted; each step awaited, in this order.
QCoro::Task<> wipeLocalAccountState(BackendAccountStore &store);

} // namespace orvanel
