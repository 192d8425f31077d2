/*
 * Decides whether a profile's catalog files may be read at a given moment and tells views when
 * that answer may have moved. The notifier derives a generation from the active profile and the
 * current storage, and signals only when it differs from the last one. The read gates first accept
 * a catalog that the storage reports as readable, and otherwise only the active profile's running
 * first load once its stage is far enough. requireReadableCatalog puts that gate in front of a
 * view's run: it registers the watches, then returns a pass, returns nothing, or ends the run by
 * throwing.
 */
#include "core/catalog_providers/catalog_generation.h"

#include "core/catalog/catalog_cold_window.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/local_storage_watch.h"
#include "core/utils/provider.h"

namespace orvanel {

CatalogGenerationNotifier::CatalogGenerationNotifier(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope)
{
    connect(
        activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this, &CatalogGenerationNotifier::recompute);
    connect(credentialProvider(scope), &CredentialNotifier::changed, this, &CatalogGenerationNotifier::recompute);
    const auto watchStorage = [this] {
        LocalStorage *storage = localStorageProvider(*m_scope);
        // Qt::UniqueConnection makes a second call on the same storage add no second connection;
        // it works here because the slot is a member function, not a lambda.
        connect(&CatalogStampSignals::of(*storage), &CatalogStampSignals::stampMoved, this,
            &CatalogGenerationNotifier::recompute, Qt::UniqueConnection);
    };
    watchStorage();
    // The new storage may already hold a different generation, so reconnecting alone is not
    // enough: the value is read again at once.
    onLocalStorageReplaced(scope, this, [this, watchStorage] {
        watchStorage();
        recompute();
    });
    const std::optional<QString> profileId = activeProfileIdProvider(scope)->state();
    // The first value is stored without a signal and leaves the serial at 0; a missing profile is
    // looked up as the empty id.
    m_state = catalogGenerationOf(*localStorageProvider(scope), profileId.value_or(QString()));
}

void CatalogGenerationNotifier::recompute()
{
    const std::optional<QString> profileId = activeProfileIdProvider(*m_scope)->state();
    CatalogGeneration next = catalogGenerationOf(*localStorageProvider(*m_scope), profileId.value_or(QString()));
    if (next == m_state)
        return;
    // State and serial change before the signal, so a slot reading key() or serial() already sees
    // the new values.
    m_state = std::move(next);
    ++m_serial;
    Q_EMIT changed();
}

void watchCatalogAdoption(const ViewRun &run, Scope &scope)
{
    run.watch(catalogGenerationProvider(scope), &CatalogGenerationNotifier::changed);
    run.watch(&CatalogStampSignals::of(*localStorageProvider(scope)), &CatalogStampSignals::catalogAdopted);
}

namespace {
// The cold window's stage of the kind when it belongs to the profile's current generation.
std::optional<ColdCatalogStage> coldStageFor(Scope &scope, const QString &profileId, const QString &kind)
{
    const CatalogColdWindowState &window = catalogColdWindowProvider(scope)->state();
    return window.stageFor(profileId, catalogGenerationOf(*localStorageProvider(scope), profileId).key(), kind);
}

// Raw files count as reached at any stage but downloading, canonical files at canonicalReady
// alone, so a stage that is neither opens raw and still refuses canonical. No stage means not
// reached.
bool coldStageReached(const std::optional<ColdCatalogStage> &stage, bool canonical)
{
    if (!stage)
        return false;
    return canonical ? *stage == ColdCatalogStage::canonicalReady : *stage != ColdCatalogStage::downloading;
}

std::optional<CatalogDiskPaths> catalogPaths()
{
    // Without a disk store the pass is still made, carrying no paths.
    if (const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider())
        return CatalogDiskPaths(*store);
    return std::nullopt;
}
} // namespace

bool catalogFilesReadable(Scope &scope, const QString &profileId, const QString &kind, bool canonical)
{
    if (profileCatalogReadable(*localStorageProvider(scope), profileId))
        return true;
    if (activeProfileIdProvider(scope)->state() != profileId)
        return false;
    return coldStageReached(coldStageFor(scope, profileId, kind), canonical);
}

std::optional<CatalogReadPass> catalogReadPass(
    Scope &scope, const std::optional<QString> &profileId, const QString &kind, bool canonical)
{
    if (!profileId || profileId->isEmpty() || !isValidProfileId(*profileId))
        return std::nullopt;
    LocalStorage &storage = *localStorageProvider(scope);
    if (profileCatalogReadable(storage, *profileId))
        return CatalogReadPass(
            CatalogPassKey(), storage, catalogPaths(), *profileId, catalogGenerationOf(storage, *profileId).key());
    if (activeProfileIdProvider(scope)->state() != profileId)
        return std::nullopt;
    const std::optional<ColdCatalogStage> stage = coldStageFor(scope, *profileId, kind);
    if (!coldStageReached(stage, canonical))
        return std::nullopt;
    // The stage holds a value here, since coldStageReached refuses an empty one. The flag follows
    // the stage, not the request: a raw request at canonicalReady is granted with true.
    CatalogReadPass::ColdGrant grant {kind, *stage == ColdCatalogStage::canonicalReady};
    return CatalogReadPass(CatalogPassKey(), storage, catalogPaths(), *profileId,
        catalogGenerationOf(storage, *profileId).key(), std::move(grant));
}

std::optional<CatalogReadPass> requireReadableCatalog(
    const ViewRun &run, Scope &scope, const std::optional<QString> &profileId, const QString &kind, bool canonical)
{
    // Set before any return, so that a run ending with no profile or a refused id still starts
    // again when the generation moves.
    watchCatalogAdoption(run, scope);
    CatalogColdWindowNotifier *window = catalogColdWindowProvider(scope);
    if (!profileId || profileId->isEmpty() || !isValidProfileId(*profileId))
        return std::nullopt;
    // Not adopted yet: whether the running first load has written the files moves with the window.
    if (!profileCatalogReadable(*localStorageProvider(scope), *profileId))
        run.watch(window, &CatalogColdWindowNotifier::changed);
    if (std::optional<CatalogReadPass> pass = catalogReadPass(scope, profileId, kind, canonical))
        return pass;
    // Another playlist's catalog is still on disk: nothing of it may show meanwhile, nor beside
    // the failure of the new one's first load.
    if (const auto failure = openCatalogLoadFailure(scope)) {
        run.forgetOwnerValue();
        throw CatalogLoadFailed(*failure);
    }
    // The playlist was removed before its replacement loaded: no load is coming, and the
    // catalog on disk is not the open one's. Nothing to read, rather than loading for ever.
    CredentialNotifier *credential = credentialProvider(scope);
    // Watched before the check, so a run that returns nothing for want of a credential starts
    // again when the credential changes.
    run.watch(credential, &CredentialNotifier::changed);
    if (!credential->hasCredential())
        return std::nullopt;
    throw StayLoading {true};
}

std::optional<QString> openCatalogLoadFailure(Scope &scope)
{
    return catalogColdWindowProvider(scope)->state().failureFor(catalogGenerationProvider(scope)->key());
}

CatalogGenerationNotifier *catalogGenerationProvider(Scope &scope)
{
    return scope.get<CatalogGenerationNotifier>(kCatalogGenerationKey, [](Scope &owner) {
        auto *notifier = new CatalogGenerationNotifier(owner, &owner);
        const QPointer<CatalogGenerationNotifier> alive(notifier);
        // The guarded pointer makes this function return an empty tag if the scope calls it after
        // the notifier is gone.
        owner.setCatalogTagSource([alive] { return alive ? alive->key() : QString(); });
        return notifier;
    });
}

} // namespace orvanel
