/*
 * Runs two confirmed coroutines over a profile, one that removes it and one that resets its data.
 * Both ask through the host's dialogs and stop if the answer is no or the screen has gone
 * meanwhile. Removal goes to the account first and touches local data only once that succeeded or
 * was not needed. If the removed profile was the open one, another listed profile takes its place,
 * or the session is reset when none is left. The reset hands its work to the sync service, then
 * invalidates the scoped content if that profile is open.
 */
#include "profile_deletion.h"

#include "profile_activation.h"
#include "profile_dialogs.h"
#include "profile_flow_host.h"
#include "profile_flow_messages.h"

#include "core/backend/backend_providers.h"
#include "core/backend/remote_sync_service.h"
#include "core/models/credential_notifier.h"
#include "core/offline/offline_profile_downloads.h"
#include "core/preferences/profile_scope_invalidation.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/profile_data_removal.h"
#include "core/utils/async.h"
#include "core/utils/errors.h"
#include "core/utils/provider.h"
#include "shared/widgets/app_snack_host.h"

#include <QCoreApplication>
#include <QPointer>

namespace orvanel {
namespace {

// A host without dialogs counts as a refusal, so nothing destructive can run unasked.
QCoro::Task<bool> confirm(ProfileFlowHost &host, ProfileConfirmRequest request)
{
    ProfileDialogs *dialogs = host.dialogs();
    if (!dialogs)
        co_return false;
    co_return co_await dialogs->showConfirmDialog(std::move(request));
}

} // namespace

QCoro::Task<> confirmDeleteProfile(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile)
{
    // A named request: g++ 12 mishandles a braced temporary inside a co_await.
    ProfileConfirmRequest request;
    request.title = QCoreApplication::translate("ProfileDeletionFlow", "Delete this profile?");
    request.body = QCoreApplication::translate(
        "ProfileDeletionFlow", "Favorites and watch history for this profile will be removed from this device.");
    request.confirmLabel = QCoreApplication::translate("ProfileDeletionFlow", "Delete");
    request.destructive = true;
    const bool yes = co_await confirm(*host, std::move(request));
    if (!yes || !host->isMounted())
        co_return;

    Scope &scope = host->scope();
    LocalStorage &storage = *localStorageProvider(scope);
    // Read before the removal, because the answer decides afterwards whether a replacement profile
    // has to be opened.
    const bool wasActive = activeProfileIdProvider(scope)->state() == profile.id;

    // A missing remote id and an empty one both mean not linked. Unlinked or signed out, the
    // account step is skipped and just the local removal below runs.
    if (!profile.remoteId.value_or(QString()).isEmpty() && backendSessionProvider(scope)->state()) {
        std::exception_ptr failure;
        try {
            OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(scope);
            auto deletion = sync->deleteRemoteProfile(profile);
            co_await std::move(deletion);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // Leaving here keeps the local profile and its data, so a failed account deletion can
            // be tried again from the same card.
            reportProfileFlowFailure(*host,
                QCoreApplication::translate(
                    "ProfileDeletionFlow", "Could not delete this profile from your OrvanelTV account: "),
                failure);
            co_return;
        }
    }

    const bool removed = co_await ProfileDataRemoval(storage, std::make_shared<OfflineProfileDownloads>(storage))
                             .removeViewerProfile(profile.id);
    viewerProfilesProvider(scope)->refresh();
    // Already gone (removed meanwhile by another flow): the list is read again, nothing to say.
    if (!removed || !wasActive)
        co_return;

    // Read after the removal, so the deleted profile is no longer a candidate. With A (open) and B
    // listed, deleting A leaves B, which is opened below.
    const QList<ViewerProfile> left = visibleViewerProfiles(storage);
    // No profile can be opened: the session gate, the active id and the credential are all cleared
    // before the scoped content is invalidated, so nothing rebuilds from the deleted profile.
    if (left.isEmpty()) {
        profileSessionGateProvider(scope)->resetSession();
        activeProfileIdProvider(scope)->deactivate(storage);
        credentialProvider(scope)->set(std::nullopt);
        invalidateProfileScopedContent(scope);
        co_return;
    }
    if (backendSessionProvider(scope)->state()) {
        // The whole activation, so the deleted profile's playlist does not stay in use and the
        // next profile's own playlist and state are loaded; the current page stays.
        co_await activateViewerProfileSession(host, left.first(), /*navigateHome=*/false);
        co_return;
    }
    // Signed out, the switch is made from local storage alone: the id, then that profile's stored
    // credential (none if it has no playlist), and the invalidation last so that rebuilt content
    // sees both.
    activeProfileIdProvider(scope)->activate(left.first().id, storage);
    credentialProvider(scope)->set(storage.getCredential(left.first().id));
    invalidateProfileScopedContent(scope);
}

QCoro::Task<> confirmClearProfileData(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile)
{
    ProfileConfirmRequest request;
    request.title = QCoreApplication::translate("ProfileDeletionFlow", "Reset profile?");
    request.body = QCoreApplication::translate("ProfileDeletionFlow", "Watch history, favorites and preferences for ")
        + profile.name + QCoreApplication::translate("ProfileDeletionFlow", " will be reset. This cannot be undone.");
    request.confirmLabel = QCoreApplication::translate("ProfileDeletionFlow", "Clear");
    request.destructive = true;
    const bool yes = co_await confirm(*host, std::move(request));
    if (!yes || !host->isMounted())
        co_return;

    Scope &scope = host->scope();
    // Tells after the wait whether the scope still exists; the plain reference above cannot.
    const QPointer<Scope> owner(&scope);
    co_await installOrvanelRemoteSyncService(scope)->clearProfileDataAndSync(profile);
    // The account's request also ends when the application closes, after the scope went.
    if (!owner)
        co_return;
    // Looked up after the wait, since another profile may have been opened meanwhile; content of a
    // profile that is not open needs no rebuild.
    if (activeProfileIdProvider(scope)->state() == profile.id)
        invalidateProfileScopedContent(scope);
    // The reset is complete even if the screen has gone; just the message is dropped.
    if (host->isMounted())
        showProfileFlowSnack(
            *host, QCoreApplication::translate("ProfileDeletionFlow", "History, favorites and preferences reset"));
}

} // namespace orvanel
