/*
 * Takes a profile from the editor dialog to the account, and a new one on to its playlist. The
 * saved profile that the account call returns, not the dialog's, is used for every later step. A
 * new profile then either copies the playlist of a source picked before the dialog opened, or goes
 * to the playlist dialog, which is also the fallback when the copy fails. Failures inside the
 * account calls are caught and reported through the host. The mounted state is tested again after
 * waits, because the screen may close while a dialog or request is pending.
 */
#include "profile_editor.h"

#include "profile_activation.h"
#include "profile_flow_host.h"
#include "profile_flow_messages.h"
#include "profile_flow_services.h"

#include "core/backend/backend_providers.h"
#include "core/backend/remote_sync_service.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/profile_scope_invalidation.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/errors.h"
#include "core/utils/provider.h"
#include "shared/router/app_router.h"
#include "shared/widgets/app_snack_host.h"

#include <QCoreApplication>
#include <QPointer>

namespace orvanel {
namespace {

// The source profile no longer has a playlist to give.
class NoSourcePlaylistError : public AppException {
public:
    using AppException::AppException;
};

} // namespace

// Storage order decides. A profile qualifies with a local credential or with the account flag
// alone, so the playlist may still have to be fetched when it is copied.
std::optional<ViewerProfile> _firstProfileWithPlaylist(const LocalStorage &storage)
{
    for (const ViewerProfile &profile : storage.getViewerProfiles()) {
        if (profile.remoteHasCredentials || storage.getCredential(profile.id))
            return profile;
    }
    return std::nullopt;
}

// Local storage wins and costs no request. The account is asked only if the profile is flagged as
// having credentials there and a session exists; otherwise the result is none. Errors of the
// remote load are not caught here but reach the caller.
QCoro::Task<std::optional<Credential>> _loadProfilePlaylistCredential(ViewerProfile profile, Scope &scope)
{
    LocalStorage &storage = *localStorageProvider(scope);
    if (const std::optional<Credential> local = storage.getCredential(profile.id))
        co_return local->detachedCopy();
    if (profile.remoteHasCredentials && backendSessionProvider(scope)->state()) {
        const std::optional<Credential> remote
            = co_await installOrvanelRemoteSyncService(scope)->loadRemoteCredentials(profile);
        if (remote)
            co_return remote->detachedCopy();
    }
    co_return std::nullopt;
}

// Returns true once the account update has gone through, even if the screen closed meanwhile; any
// exception on the way is reported and becomes false, which lets the caller offer the playlist
// dialog instead.
QCoro::Task<bool> _copyProfilePlaylistToProfile(
    std::shared_ptr<ProfileFlowHost> host, ViewerProfile source, ViewerProfile target)
{
    Scope &scope = host->scope();
    std::exception_ptr failure;
    try {
        auto load = _loadProfilePlaylistCredential(source, scope);
        const std::optional<Credential> credential = co_await std::move(load);
        // Thrown inside the try on purpose: a source without a playlist takes the same reporting
        // path as a failed request.
        if (!credential)
            throw NoSourcePlaylistError(QCoreApplication::translate("ProfileEditorFlow", "No playlist yet"));
        OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(scope);
        Credential copy = credential->detachedCopy();
        auto update = sync->updateRemoteCredentialsForProfile(target, std::move(copy));
        co_await std::move(update);
        viewerProfilesProvider(scope)->refresh();
        if (host->isMounted())
            showProfileFlowSnack(
                *host, QCoreApplication::translate("ProfileEditorFlow", "Playlist copied from ") + source.name);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    reportProfileFlowFailure(
        *host, QCoreApplication::translate("ProfileEditorFlow", "Could not copy this profile playlist: "), failure);
    co_return false;
}

QCoro::Task<> openProfilePlaylistEditor(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile)
{
    Scope &scope = host->scope();
    LocalStorage &storage = *localStorageProvider(scope);
    const bool linked = !profile.remoteId.value_or(QString()).isEmpty();
    // The account is contacted only when all four hold: linked, flagged with a remote playlist,
    // nothing stored locally, and signed in. In every other case the dialog opens straight away.
    if (linked && profile.remoteHasCredentials && !storage.getCredential(profile.id)
        && backendSessionProvider(scope)->state()) {
        std::exception_ptr failure;
        try {
            OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(scope);
            auto load = sync->loadRemoteCredentials(profile);
            // The loaded value is not used here; what matters is whether the load fails, and how.
            co_await std::move(load);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // Only an unreadable playlist leads to the cleanup below. Any other error, such as a
            // lost connection, ends the flow and leaves the stored profile and its flag as they
            // were.
            if (!_isInvalidRemotePlaylistError(failure)) {
                reportProfileFlowFailure(*host,
                    QCoreApplication::translate("ProfileEditorFlow", "Could not load this profile playlist: "),
                    failure);
                co_return;
            }
            // The account's playlist cannot be read: drop it so a new one can be entered.
            co_await PlaylistState(storage).deletePlaylistForProfile(profile.id);
            // The flag is cleared both in storage and in the local copy, so the dialog below
            // receives a profile that no longer claims a remote playlist.
            ViewerProfile::Changes changes;
            changes.remoteHasCredentials = false;
            profile = profile.copyWith(changes);
            co_await storage.upsertViewerProfile(profile);
            // The open profile must not go on using the credential that was just deleted.
            if (activeProfileIdProvider(scope)->state() == profile.id)
                credentialProvider(scope)->set(std::nullopt);
            viewerProfilesProvider(scope)->refresh();
        }
    }
    if (!host->isMounted())
        co_return;
    const QPointer<Scope> owner(&scope);
    co_await profilePlaylistDialogProvider(scope)->showEditProviderDialog(host, profile);
    // The dialog also ends when its window goes with the application, after the scope.
    if (owner)
        viewerProfilesProvider(scope)->refresh();
}

QCoro::Task<> openProfileEditor(std::shared_ptr<ProfileFlowHost> host, std::optional<ViewerProfile> profile)
{
    Scope &scope = host->scope();
    LocalStorage &storage = *localStorageProvider(scope);
    const bool creating = !profile.has_value();

    std::optional<ViewerProfile> source;
    // With five listed profiles 5 >= 5 stops here; with four the flow goes on. Editing is never
    // limited, since it adds none.
    if (creating) {
        // The limit counts the listed profiles (only linked ones while signed in).
        if (visibleViewerProfiles(storage).size() >= kMaxViewerProfiles) {
            showProfileFlowSnack(
                *host, QCoreApplication::translate("ProfileEditorFlow", "You've reached the 5-profile limit."));
            co_return;
        }
        // Chosen before the dialog so that it can offer the inherit choice; stays none when
        // editing or when no profile has a playlist.
        source = _firstProfileWithPlaylist(storage);
    }

    ProfileDialogs *dialogs = host->dialogs();
    if (!dialogs)
        co_return;
    const std::optional<ProfileEditorResult> result = co_await dialogs->showProfileEditorDialog(profile, source);
    if (!result || !host->isMounted())
        co_return;

    // Checked after the dialog, as the session may have ended while it was open. Without one
    // nothing is saved and the viewer is sent to the account page.
    if (!backendSessionProvider(scope)->state()) {
        host->go(routes::account);
        co_return;
    }

    ViewerProfile saved;
    std::exception_ptr failure;
    try {
        OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(scope);
        auto save = sync->saveProfileToAccount(result->profile);
        saved = co_await std::move(save);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportProfileFlowFailure(*host,
            QCoreApplication::translate("ProfileEditorFlow", "Could not save this profile to your OrvanelTV account: "),
            failure);
        co_return;
    }
    // Comes before the mounted test: the save has succeeded, so the list has to be read again even
    // if the screen has closed.
    viewerProfilesProvider(scope)->refresh();
    if (!host->isMounted())
        co_return;

    // Compares the id that came back from the save, which is the one stored as active from here
    // on.
    if (activeProfileIdProvider(scope)->state() == saved.id) {
        // The open profile changed: its scoped views rebuild with the saved profile.
        activeProfileIdProvider(scope)->activate(saved.id, storage);
        invalidateProfileScopedContent(scope);
    }
    if (!creating)
        co_return;

    // Inheriting also needs a source; chosen without one, it falls through to the playlist dialog.
    if (result->mode == NewProfilePlaylistMode::inheritFirstProfile && source) {
        const bool copied = co_await _copyProfilePlaylistToProfile(host, *source, saved);
        // A successful copy ends the flow. After a failed one, already reported, the dialog below
        // still lets the viewer enter a playlist for the saved profile.
        if (copied || !host->isMounted())
            co_return;
    }
    if (host->isMounted())
        co_await openProfilePlaylistEditor(host, saved);
}

} // namespace orvanel
