/*
 * Fills the account screen's callbacks with calls into the application scope's providers. The
 * sign-in callbacks look the session up again on each call through a plain pointer to the scope,
 * so the scope has to outlive their use. Google sign-in runs as a coroutine of its own that opens
 * the browser on the side.
 */
#include "auth_wiring.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/backend/google_oauth_desktop.h"
#include "core/profiles/profile_providers.h"
#include "core/utils/async.h"
#include "features/auth/auth_services.h"
#include "shared/legal/legal_links.h"
#include "shared/router/app_router.h"
#include "shared/utils/safe_url_launch.h"

#include <QPointer>

namespace orvanel {
namespace {

QCoro::Task<> openInBrowser(QString url)
{
    co_await launchUrlRobust(std::move(url));
}

QCoro::Task<QString> runGoogleSignIn(GoogleOAuthConfig config)
{
    // Kept in this coroutine's frame, so it lives until the awaited sign-in ends.
    GoogleDesktopSignIn signIn(std::move(config), [](const QUrl &url) {
        // Detached because this callback is a plain function and cannot await the launch.
        runDetached(openInBrowser(url.toString(QUrl::FullyEncoded)), QStringLiteral("googleSignIn.openBrowser"));
    });
    auto running = signIn.googleSignInDesktop();
    co_return co_await std::move(running);
}

} // namespace

AuthServices *createAuthServices(
    Scope &scope, AppRouter *router, std::shared_ptr<StartupProfileSync> profileSync, QObject *parent)
{
    auto *services = new AuthServices(parent);
    Scope *s = &scope;
    services->login = [s](QString email, QString password) {
        return backendSessionProvider(*s)->login(std::move(email), std::move(password));
    };
    services->registerAccount = [s](QString email, QString password) {
        return backendSessionProvider(*s)->registerAccount(std::move(email), std::move(password));
    };
    services->loginWithGoogle
        = [s](QString idToken) { return backendSessionProvider(*s)->loginWithGoogle(std::move(idToken)); };
    const GoogleOAuthConfig google = GoogleOAuthConfig::fromEnv(EnvConfig::load());
    services->googleAvailable = google.isAvailable();
    services->googleIdToken = [google] { return runGoogleSignIn(google); };
    // The captured shared pointer keeps the profile service alive as long as this callback exists.
    services->hydrateRemoteProfiles = [profileSync] { return profileSync->hydrateRemoteProfiles(); };
    services->invalidateViewerProfiles = [s] { viewerProfilesProvider(*s)->refresh(); };
    // Guarded, unlike the scope: navigating after the router is gone does nothing.
    QPointer<AppRouter> routerRef(router);
    services->navigate = [routerRef](QString location) {
        if (routerRef)
            routerRef->go(location);
    };
    services->forgotPassword
        = [s](QString email) { return orvanelBackendClientProvider(*s)->forgotPassword(std::move(email)); };
    services->launchUrl = [](QString url) { return launchUrlRobust(std::move(url)); };
    services->backendBaseUrl = legalLinksProvider(scope).baseUrl();
    return services;
}

} // namespace orvanel
