/*
 * Drives the account card: it derives the card's texts from the session, profile and version
 * providers and runs synchronisation, sign-out, deletion and the dialogs' follow-ups. A request
 * such as deleteAccount() or connectAccount() only raises a flag that the view shows as a dialog;
 * the matching answer method lowers it and starts the work. Long operations are coroutines that
 * hold QPointers to the section and the scope, and test them after an await before going on.
 * Sign-out is a static routine shared by logout and deletion, so it can complete without the
 * section.
 */
#include "backend_account_section_model.h"

#include "settings_style.h"

#include "core/backend/app_update_status.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/backend/remote_sync_service.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/profile_scope_invalidation.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/errors.h"
#include "l10n/app_translations.h"

#include <QLoggingCategory>

namespace orvanel {

namespace {
// Info is the default threshold, so the sign-out warnings below are logged while debug messages in
// this category stay off until enabled.
Q_LOGGING_CATEGORY(lcAccountSection, "orvanel.settings.account", QtInfoMsg)
} // namespace

BackendAccountSectionModel::BackendAccountSectionModel(QObject *parent) : QObject(parent)
{
    connect(
        &AppTranslations::instance(), &AppTranslations::languageChanged, this, &BackendAccountSectionModel::changed);
}

// Moves the section to another scope. Old connections are cut before the pointer changes, so the
// former providers no longer trigger updates here. With null the list stays empty and the getters
// fall back to their disconnected or empty values.
void BackendAccountSectionModel::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_services = services;
    Q_EMIT servicesChanged();
    if (services) {
        Scope &scope = services->scope();
        m_connections << connect(backendSessionProvider(scope), &BackendSessionNotifier::changed, this,
            &BackendAccountSectionModel::changed);
        m_connections << connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this,
            &BackendAccountSectionModel::changed);
        m_connections << connect(
            appVersionProvider(scope), &ProviderBase::changed, this, &BackendAccountSectionModel::changed);
    }
    // Emitted for null services too, since every text and the connected state depend on the scope.
    Q_EMIT changed();
}

void BackendAccountSectionModel::setRouter(AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    Q_EMIT routerChanged();
}

bool BackendAccountSectionModel::connected() const
{
    return m_services && backendSessionProvider(m_services->scope())->isSignedIn();
}

// Three cases: signed out, signed in with no active profile, and signed in with a profile whose
// name goes into the text. The profile is read from storage on each call, so the text is current
// whenever changed is emitted.
QString BackendAccountSectionModel::summary() const
{
    if (!connected())
        return tr("Sign in to recover your profiles, playlists, favorites, history and preferences on this device.");
    const std::optional<ViewerProfile> profile = localStorageProvider(m_services->scope())->getActiveViewerProfile();
    if (!profile)
        return tr("Your profiles and playlists are linked to your OrvanelTV account.");
    return tr("Sync is active for %1. Profiles, playlists and history can follow you across devices.")
        .arg(profile->name);
}

QString BackendAccountSectionModel::baseUrl() const
{
    return m_services ? orvanelBackendBaseUrlProvider(m_services->scope()) : QString();
}

QString BackendAccountSectionModel::versionLine() const
{
    if (!m_services)
        return {};
    // The provider's value is empty until a version is available; its changed signal, connected in
    // setServices(), makes the binding read this again.
    const auto &version = appVersionProvider(m_services->scope())->value();
    if (!version || version->version.isEmpty())
        return {};
    return tr("Version %1 (build %2)").arg(version->version, version->buildNumber);
}

void BackendAccountSectionModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

void BackendAccountSectionModel::go(const QString &location)
{
    if (m_router)
        m_router->go(location);
}

void BackendAccountSectionModel::syncNow()
{
    runDetached(_syncNow(false), QStringLiteral("settings_account_sync"));
}

// Synchronises in a fixed order: profiles, then credentials, then the active profile's state, and
// finally the providers that display them. silent suppresses only the success message; failures
// are still shown. A call made while busy returns at once without doing anything.
QCoro::Task<> BackendAccountSectionModel::_syncNow(bool silent)
{
    if (m_busy || !m_services)
        co_return;
    // The section may close during an await while the work goes on, so the two lifetimes are
    // tracked apart: scope decides whether to continue, self whether to show anything.
    QPointer<BackendAccountSectionModel> self(this);
    QPointer<Scope> scope(&m_services->scope());
    setBusy(true);
    try {
        OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(*scope);
        LocalStorage &storage = *localStorageProvider(*scope);
        {
            auto step = sync->hydrateRemoteProfiles();
            co_await std::move(step);
        }
        if (!scope)
            co_return;
        // Read after hydration, so the reconciliation works with the profile that is active in
        // storage at that point.
        const std::optional<ViewerProfile> profile = storage.getActiveViewerProfile();
        auto reconcile
            = sync->reconcileAllProfileCredentials(profile ? std::optional<QString>(profile->id) : std::nullopt);
        const ProfileCredentialSyncResult result = co_await std::move(reconcile);
        if (!scope)
            co_return;
        // Read after the reconciliation, so profiles marked dirty up to here are taken into
        // account.
        const QSet<QString> dirty = storage.getDirtyRemoteProfileIds();
        // Chooses the direction of the state sync. Without a remote id there is nothing to merge
        // or pull for the active profile, so dirty profiles are just flushed. If active profile A
        // is in the dirty set, its state is merged first and then flushed; if A is not in the set,
        // its state is pulled instead.
        if (!profile || !profile->remoteId || profile->remoteId->isEmpty()) {
            {
                auto step = sync->flushDirtyProfiles();
                co_await std::move(step);
            }
        } else if (dirty.contains(profile->id)) {
            {
                auto step = sync->mergeProfileStateBeforePush(*profile);
                co_await std::move(step);
            }
            // The merge was awaited, so the scope has to be checked again before the push.
            if (scope) {
                auto step = sync->flushDirtyProfiles();
                co_await std::move(step);
            }
        } else {
            {
                auto step = sync->pullProfileState(*profile);
                co_await std::move(step);
            }
        }
        if (!scope)
            co_return;
        // Removal wins over a change: the active credential is cleared and no refresh starts. A
        // change flag without a credential leaves the current one alone.
        if (result.activePlaylistRemoved) {
            credentialProvider(*scope)->set(std::nullopt);
        } else if (result.activeCredentialChanged && result.activeCredential) {
            // The new credential must be in place before the playlist refresh starts.
            credentialProvider(*scope)->set(result.activeCredential);
            playlistBackgroundRefreshProvider(*scope)->startDetached(true, 0);
        }
        // Reloads the profile list and invalidates profile-bound content, because the steps above
        // may have altered the stored data behind both.
        viewerProfilesProvider(*scope)->refresh();
        invalidateProfileScopedContentIn(*scope);
        if (self && !silent)
            settingsSnack(self.data(), tr("OrvanelTV account synced"));
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        if (scope && !localStorageProvider(*scope)->hasBackendSession()) {
            // The service turned the session away: the account screen, without a message.
            backendSessionProvider(*scope)->reloadFromStorage();
            if (self) {
                // Set before navigating, so that _connected(), which awaits this coroutine, knows
                // to leave out its success message.
                self->m_sentToAccountScreen = true;
                self->go(routes::account);
            }
        } else if (self) {
            settingsSnack(self.data(), tr("OrvanelTV account sync failed: ") + text);
        }
    }
    if (self)
        self->setBusy(false);
}

// Static, with its arguments taken by value: they live in the coroutine frame, so the sign-out can
// finish after the section is destroyed. Step 1 ends the session, steps 2 to 5 reset the local
// state that hangs on it.
QCoro::Task<> BackendAccountSectionModel::signOutLocally(QPointer<Scope> scope, std::function<void(int)> hook)
{
    // Each step on its own: the session and the credentials must go even when another step
    // fails, and the viewer must always reach the account screen.
    const auto runHook = [&hook](int n) {
        if (hook)
            hook(n);
    };
    bool sessionStepFailed = false;
    try {
        // Called inside the try, so a standard exception thrown by the hook counts as a failure of
        // this step and leads to the fallback below.
        runHook(1);
        if (scope) {
            auto step = backendSessionProvider(*scope)->logout();
            co_await std::move(step);
        }
    } catch (const std::exception &error) {
        qCWarning(lcAccountSection) << "[Sync] sign-out: session step failed:" << error.what();
        // Only noted here, because C++ does not allow co_await inside a catch handler; the
        // fallback that awaits storage has to run after it.
        sessionStepFailed = true;
    }
    // The session and the stored credentials go whatever failed above.
    if (sessionStepFailed && scope) {
        // Does by hand what a failed logout may have left undone: remove the stored session, then
        // the credentials, then let the session notifier read the emptied storage. The reload
        // comes last so that it does not pick up the old session.
        try {
            LocalStorage &storage = *localStorageProvider(*scope);
            {
                auto step = storage.saveBackendSession(std::nullopt);
                co_await std::move(step);
            }
            if (scope) {
                auto step = storage.deleteAllCredentials();
                co_await std::move(step);
            }
            if (scope)
                backendSessionProvider(*scope)->reloadFromStorage();
        } catch (const std::exception &error) {
            qCWarning(lcAccountSection) << "[Sync] sign-out: clearing the session failed:" << error.what();
        }
    }
    // The remaining steps are synchronous, so they fit in a list and share one try block in the
    // loop. Their order fixes the step numbers.
    const QList<std::function<void()>> rest {
        [&] { profileSessionGateProvider(*scope)->resetSession(); },
        [&] { activeProfileIdProvider(*scope)->deactivate(*localStorageProvider(*scope)); },
        [&] { credentialProvider(*scope)->set(std::nullopt); },
        [&] { viewerProfilesProvider(*scope)->refresh(); },
    };
    for (int i = 0; i < rest.size(); ++i) {
        // The lambdas dereference scope without checking it, so this test has to come before each
        // of them.
        if (!scope)
            co_return;
        try {
            // Step 1 was the session, so index 0 is step 2 and index 3 is step 5.
            runHook(i + 2);
            rest.at(i)();
        } catch (const std::exception &error) {
            qCWarning(lcAccountSection) << "[Sync] sign-out step" << i + 2 << "failed:" << error.what();
        }
    }
}

void BackendAccountSectionModel::logout()
{
    runDetached(_logout(), QStringLiteral("settings_account_logout"));
}

QCoro::Task<> BackendAccountSectionModel::_logout()
{
    if (!m_services)
        co_return;
    QPointer<BackendAccountSectionModel> self(this);
    {
        // Passes copies of the scope pointer and the hook, so nothing in the sign-out refers back
        // to this object.
        auto step = signOutLocally(QPointer<Scope>(&m_services->scope()), signOutStepHook);
        co_await std::move(step);
    }
    if (self) {
        settingsSnack(self.data(), tr("Signed out of OrvanelTV account"));
        self->go(routes::account);
    }
}

// Only raises the confirmation flag. Nothing is deleted until answerDeletion(true), and repeated
// calls while the question is open are ignored.
void BackendAccountSectionModel::deleteAccount()
{
    if (m_busy || m_confirmingDeletion)
        return;
    m_confirmingDeletion = true;
    Q_EMIT changed();
}

void BackendAccountSectionModel::answerDeletion(bool confirmed)
{
    if (!m_confirmingDeletion)
        return;
    // Lowered before the work starts, so a second answer to the same question finds the flag down
    // and cannot start another deletion.
    m_confirmingDeletion = false;
    Q_EMIT changed();
    if (confirmed)
        runDetached(_deleteConfirmed(), QStringLiteral("settings_account_delete"));
}

// Deletes on the server first and signs out locally afterwards. If the server call throws, the
// sign-out is skipped and the session stays, with the error shown as a message.
QCoro::Task<> BackendAccountSectionModel::_deleteConfirmed()
{
    if (!m_services || m_busy)
        co_return;
    QPointer<BackendAccountSectionModel> self(this);
    QPointer<Scope> scope(&m_services->scope());
    // Copied before the first await, because the member cannot be read once the section is gone.
    const auto hook = signOutStepHook;
    setBusy(true);
    try {
        {
            auto step = orvanelBackendClientProvider(*scope)->deleteAccount();
            co_await std::move(step);
        }
        // The account is gone: its session and secrets leave this device even when the
        // section closed meanwhile.
        {
            auto step = signOutLocally(scope, hook);
            co_await std::move(step);
        }
        if (self) {
            settingsSnack(self.data(), tr("Account deleted"));
            self->go(routes::account);
        }
    } catch (...) {
        if (self) {
            QString text = exceptionText(std::current_exception());
            // Takes the technical prefix out of the text, as the account dialogs do for their
            // errors.
            text.remove(QStringLiteral("Exception: "));
            settingsSnack(self.data(), text);
        }
    }
    if (self)
        self->setBusy(false);
}

void BackendAccountSectionModel::connectAccount()
{
    if (m_busy || m_signingIn || connected())
        return;
    // The view opens the sign-in dialog on this flag; it stays up until answerSignIn() receives
    // the dialog's result.
    m_signingIn = true;
    Q_EMIT changed();
}

void BackendAccountSectionModel::answerSignIn(bool signedIn)
{
    if (!m_signingIn)
        return;
    m_signingIn = false;
    Q_EMIT changed();
    if (signedIn)
        runDetached(_connected(), QStringLiteral("settings_account_connect"));
}

QCoro::Task<> BackendAccountSectionModel::_connected()
{
    QPointer<BackendAccountSectionModel> self(this);
    // Cleared first, so a redirect from an earlier synchronisation does not hide this sign-in's
    // message.
    m_sentToAccountScreen = false;
    {
        auto sync = _syncNow(true);
        co_await std::move(sync);
    }
    // Also after a failed synchronisation's own message; not when it sent the viewer away.
    if (self && !m_sentToAccountScreen)
        settingsSnack(self.data(), tr("OrvanelTV account connected"));
}

void BackendAccountSectionModel::changePassword()
{
    if (m_busy || m_changingPassword || !connected())
        return;
    m_changingPassword = true;
    Q_EMIT changed();
}

void BackendAccountSectionModel::answerChangePassword(bool changed)
{
    if (!m_changingPassword)
        return;
    m_changingPassword = false;
    // The bool parameter hides the signal of the same name, so the call has to be qualified with
    // this.
    Q_EMIT this->changed();
    if (changed)
        settingsSnack(this, tr("Password changed"));
}

} // namespace orvanel
