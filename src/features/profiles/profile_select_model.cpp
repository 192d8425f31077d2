/*
 * Drives the profile picker: it follows the backend session for the account bar and starts
 * activation, the editor and sign-out as detached coroutines. `m_addingProfile` and `m_loggingOut`
 * are set before their coroutine starts, so a second click returns early. The coroutines can
 * outlive the page, so they hold it through a `QPointer` and check that after waiting.
 */
#include "profile_select_model.h"

#include "core/backend/backend_providers.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "core/utils/text.h"
#include "shared/profiles/profile_activation.h"
#include "shared/profiles/profile_editor.h"
#include "shared/profiles/profile_flow_host.h"
#include "shared/profiles/profile_flow_messages.h"
#include "shared/router/app_router.h"
#include "shared/widgets/app_snack_host.h"

namespace orvanel {

void ProfileSelectModel::onServicesSet()
{
    connect(
        backendSessionProvider(*scope()), &BackendSessionNotifier::changed, this, &ProfileSelectModel::accountChanged);
    Q_EMIT accountChanged();
}

bool ProfileSelectModel::showAccountBar() const
{
    return scope() && backendSessionProvider(*scope())->isSignedIn();
}

QString ProfileSelectModel::accountEmail() const
{
    return scope() ? trimUnicode(backendSessionProvider(*scope())->accountEmail()) : QString();
}

// The picker marks the last active id kept in storage, not the currently active one that the base
// class marks.
std::optional<QString> ProfileSelectModel::markedProfileId() const
{
    return scope() ? localStorageProvider(*scope())->getLastActiveProfileId() : std::nullopt;
}

void ProfileSelectModel::reload()
{
    // Read before the base class reloads, since that emits `profilesChanged`, on which bindings
    // read `lastActiveProfileId` again.
    m_lastActiveId = markedProfileId().value_or(QString());
    ProfilePageModel::reload();
}

void ProfileSelectModel::initState()
{
    // `m_started` is set only once there is a scope, so a call made before the services arrive
    // does not use up the single run.
    if (m_started || !scope())
        return;
    m_started = true;
    sendKeepAlivePing(*scope());
    runDetached(
        backendSessionProvider(*scope())->hydrateAccountEmailFromBackend(), QStringLiteral("hydrateAccountEmail"));
}

void ProfileSelectModel::chooseProfile(const QString &profileId)
{
    const std::optional<ViewerProfile> profile = profiles()->find(profileId);
    if (!profile || !scope())
        return;
    // The lambda captures nothing: host and profile are parameters, which are copied into the
    // coroutine's frame. Captures would live in the temporary lambda and be gone when the
    // coroutine resumes after a wait.
    runDetached(
        [](std::shared_ptr<ProfileFlowHost> host, ViewerProfile chosen) -> QCoro::Task<> {
            co_await activateViewerProfileSession(std::move(host), std::move(chosen));
        }(host(), *profile),
        QStringLiteral("activateViewerProfileSession"));
}

void ProfileSelectModel::addProfile()
{
    if (m_addingProfile || !scope())
        return;
    setAddingProfile(true);
    runDetached(_addProfile(), QStringLiteral("openProfileEditor"));
}

QCoro::Task<> ProfileSelectModel::_addProfile()
{
    QPointer<ProfileSelectModel> self(this);
    Scope &s = *scope();
    const QPointer<Scope> owner(&s);
    try {
        // The host is made before the first wait, while the page surely lives.
        std::shared_ptr<ProfileFlowHost> flowHost = host();
        auto editor = openProfileEditor(std::move(flowHost), std::nullopt);
        co_await std::move(editor);
        // The editor also ends when its window goes with the application, after the scope.
        if (owner)
            viewerProfilesProvider(s)->refresh();
    } catch (...) {
        // Clears the flag on failure too, or the page could not open another editor; the error
        // then goes on to the detached runner.
        if (self)
            self->setAddingProfile(false);
        throw;
    }
    if (self)
        self->setAddingProfile(false);
}

void ProfileSelectModel::logout()
{
    if (m_loggingOut || !scope())
        return;
    setLoggingOut(true);
    runDetached(_logout(), QStringLiteral("logout"));
}

// Resets the session gate and the active profile first, then signs out of the backend, and only
// after that clears the credential and refreshes the list. If the backend call throws, those last
// two steps are skipped, while the gate and the active id stay reset.
QCoro::Task<> ProfileSelectModel::_logout()
{
    QPointer<ProfileSelectModel> self(this);
    std::shared_ptr<ProfileFlowHost> flowHost = host();
    Scope &s = *scope();
    LocalStorage &storage = *localStorageProvider(s);
    std::exception_ptr failure;
    try {
        profileSessionGateProvider(s)->resetSession();
        activeProfileIdProvider(s)->deactivate(storage);
        BackendSessionNotifier *session = backendSessionProvider(s);
        auto loggingOut = session->logout();
        co_await std::move(loggingOut);
        credentialProvider(s)->set(std::nullopt);
        viewerProfilesProvider(s)->refresh();
        // With the page gone the sign-out itself is complete; only the message and the navigation
        // are left out.
        if (!self)
            co_return;
        AppSnackHost::instance().show(tr("Signed out of OrvanelTV account"));
        flowHost->go(routes::account);
        // `m_loggingOut` stays set on success, so further clicks do nothing while the router
        // leaves for the account page.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Only a failure gets here: the button is freed for another try, and the error is shown rather
    // than thrown on.
    self->setLoggingOut(false);
    AppSnackHost::instance().show(tr("Error: ") + profileFlowErrorText(failure));
}

void ProfileSelectModel::setAddingProfile(bool on)
{
    if (on == m_addingProfile)
        return;
    m_addingProfile = on;
    Q_EMIT addingProfileChanged();
}

void ProfileSelectModel::setLoggingOut(bool on)
{
    if (on == m_loggingOut)
        return;
    m_loggingOut = on;
    Q_EMIT loggingOutChanged();
}

} // namespace orvanel
