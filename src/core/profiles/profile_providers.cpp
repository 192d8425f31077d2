/*
 * Keeps the open profile id, the confirmed-session flag and the list of visible profiles as scope
 * objects that announce their changes. The id notifier and the list are built on their first read,
 * whereas the session gate has to be installed before anyone reads it. Opening a profile switches
 * the storage first and publishes the id second.
 */
#include "core/profiles/profile_providers.h"

#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"

namespace orvanel {

namespace {
const QString kActiveProfileId = QStringLiteral("activeProfileIdProvider");
const QString kViewerProfiles = QStringLiteral("viewerProfilesProvider");
const QString kProfileSessionGate = QStringLiteral("profileSessionGateProvider");
} // namespace

void ActiveProfileIdNotifier::setState(std::optional<QString> state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

void ActiveProfileIdNotifier::activate(const QString &profileId, LocalStorage &storage)
{
    // The storage is switched before the signal goes out, so a slot that reads it while handling
    // `changed` sees the new profile. If this call throws, the published id stays as it was.
    storage.setActiveProfileScope(profileId);
    setState(profileId);
    runDetached(storage.setLastActiveProfileId(profileId), QStringLiteral("setLastActiveProfileId"));
}

void ActiveProfileIdNotifier::deactivate(LocalStorage &storage)
{
    storage.setActiveProfileScope(std::nullopt);
    setState(std::nullopt);
}

void ProfileSessionNotifier::confirmSession()
{
    if (m_confirmed)
        return;
    m_confirmed = true;
    Q_EMIT changed();
}

void ProfileSessionNotifier::resetSession()
{
    if (!m_confirmed)
        return;
    m_confirmed = false;
    Q_EMIT changed();
}

QList<ViewerProfile> visibleViewerProfiles(const LocalStorage &storage)
{
    QList<ViewerProfile> profiles = storage.getViewerProfiles();
    if (!storage.getBackendSession())
        return profiles;
    // With a session, stored profiles with the remote ids "7", none and "" give a list of just the
    // first.
    QList<ViewerProfile> linked;
    for (const ViewerProfile &p : profiles) {
        if (p.remoteId && !p.remoteId->isEmpty())
            linked.append(p);
    }
    return linked;
}

ActiveProfileIdNotifier *activeProfileIdProvider(Scope &scope)
{
    return scope.get<ActiveProfileIdNotifier>(
        kActiveProfileId, [](Scope &owner) { return new ActiveProfileIdNotifier(&owner); });
}

ViewerProfilesProvider *viewerProfilesProvider(Scope &scope)
{
    // ComputedProvider has no meta-object of its own: it is kept as its base.
    ProviderBase *provider = scope.get<ProviderBase>(kViewerProfiles, [](Scope &owner) -> ProviderBase * {
        // Reads the storage (does not watch it): the list changes only through invalidation.
        LocalStorage *storage = localStorageProvider(owner);
        // The lambda keeps a plain pointer, so the storage has to outlive each recompute.
        return new ViewerProfilesProvider(
            [storage]() -> QCoro::Task<QList<ViewerProfile>> { co_return visibleViewerProfiles(*storage); }, &owner);
    });
    // The cast is unchecked: only a ViewerProfilesProvider may live under this key.
    return static_cast<ViewerProfilesProvider *>(provider);
}

ProfileSessionNotifier *profileSessionGateProvider(Scope &scope)
{
    if (!scope.contains(kProfileSessionGate))
        throw UnsupportedOperationError(
            QStringLiteral("profileSessionGateProvider must be overridden in ProviderScope"));
    // The check above already handles a missing gate; this factory is there because `get` takes
    // one.
    return scope.get<ProfileSessionNotifier>(kProfileSessionGate, [](Scope &) -> ProfileSessionNotifier * {
        throw UnsupportedOperationError(
            QStringLiteral("profileSessionGateProvider must be overridden in ProviderScope"));
    });
}

void installProfileSessionGate(Scope &scope, ProfileSessionNotifier *notifier)
{
    scope.override(kProfileSessionGate, notifier);
}

} // namespace orvanel
