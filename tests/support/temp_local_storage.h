#pragma once

// A LocalStorage on a fresh store in a temporary folder, with fixed system locales so the
// automatic language does not depend on the machine. One per test function.

#include "catalog_fixture_files.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"
#include "recording_push_service.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <memory>

namespace orvanel::testing {

class TempLocalStorage {
public:
    TempLocalStorage()
    {
        LocalStorageInitOptions options;
        options.appSupportDir = m_dir.path();
        options.secrets = std::make_shared<InMemorySecretService>();
        m_ok = runTask(LocalStorage::init(options)).ok();
        if (m_ok) {
            m_storage = std::make_unique<LocalStorage>();
            m_storage->setSystemLocalesSource(
                [] { return QList<AppLocale> {AppLocale::parse(QStringLiteral("de-DE"))}; });
        }
    }
    ~TempLocalStorage()
    {
        m_storage.reset();
        LocalStorage::closeSharedStore();
    }

    bool ok() const { return m_ok; }
    LocalStorage &operator*() { return *m_storage; }
    LocalStorage *operator->() { return m_storage.get(); }
    LocalStorage *get() { return m_storage.get(); }
    Box &box(const QString &name) { return *CatalogFixtureFiles::box(*m_storage, name); }
    // Hands the storage to a scope (which then owns it).
    LocalStorage *release() { return m_storage.release(); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    std::unique_ptr<LocalStorage> m_storage;
};

// A TempLocalStorage installed in a fresh scope, optionally with a recording push service and an
// active profile: the set-up every notifier test starts from.
struct ScopedLocalStorage {
    std::unique_ptr<TempLocalStorage> storage;
    std::unique_ptr<Scope> scope;
    LocalStorage *local = nullptr; // owned by the scope
    RecordingPushService *push = nullptr; // owned by the scope

    bool open(bool recordPushes, const QString &activeProfile = {})
    {
        storage = std::make_unique<TempLocalStorage>();
        if (!storage->ok())
            return false;
        scope = std::make_unique<Scope>();
        local = storage->release();
        installLocalStorage(*scope, local);
        // As the application does: every provider run is tagged with its catalog generation.
        catalogGenerationProvider(*scope);
        if (recordPushes) {
            push = new RecordingPushService;
            installRemoteSyncService(*scope, push);
        }
        if (!activeProfile.isEmpty())
            activeProfileIdProvider(*scope)->activate(activeProfile, *local);
        return true;
    }
    void close()
    {
        scope.reset();
        storage.reset();
        local = nullptr;
        push = nullptr;
    }
};

// Gives the open profile `profileId` another playlist as the playlist dialog does: stored first,
// then open, so what reads the stored playlist (the catalog generation) sees it too.
inline bool usePlaylist(Scope &scope, const QString &profileId, const Credential &credential)
{
    if (!runTask(localStorageProvider(scope)->saveCredential(credential, profileId)).ok())
        return false;
    credentialProvider(scope)->set(credential);
    return true;
}

} // namespace orvanel::testing
