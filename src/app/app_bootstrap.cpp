/*
 * Builds the routed application and drives its start. initState makes the router first, then the
 * service objects the pages read, and then applies the stored appearance and language; the session
 * restore follows on the next turn of the event loop. The restore ends in markReady, and lifecycle
 * changes are ignored until then. Later session changes start or stop the ping. Long work runs
 * detached, so the coroutines guard the bootstrap with a QPointer and keep shared copies of the
 * services they use.
 */
#include "app_bootstrap.h"

#include "app_profile_flow_host.h"
#include "auth_wiring.h"
#include "player_wiring.h"

#include "detail_wiring.h"
#include "home_personalisation_wiring.h"
#include "home_wiring.h"
#include "series_detail_wiring.h"
#include "shell_refresh_adapter.h"

#include "core/backend/app_update_status.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/lifecycle/app_foreground_gate.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/series/discovery/series_discovery_providers.h"
#include "core/series/series_providers.h"
#include "core/storage/local_storage.h"
#include "core/utils/async.h"
#include "core/utils/errors.h"
#include "core/values/app_language.h"
#include "core/vod/discovery/vod_discovery_providers.h"
#include "core/vod/vod_catalog_providers.h"

#include "features/home/home_services.h"
#include "features/live/live_screen_model.h"
#include "features/profiles/profile_screen_services.h"

#include "features/ai_search/ai_search_services.h"
#include "features/player/player_screen_services.h"
#include "features/series/series_screen_services.h"
#include "features/session/session_preparing_model.h"
#include "features/settings/settings_services.h"
#include "l10n/app_translations.h"
#include "shared/ambient/app_shell_ambient.h"
#include "shared/detail/series_detail_services.h"
#include "shared/profiles/profile_activation.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/top_nav_shell/top_nav_shell_services.h"
#include "shared/widgets/vod_services.h"

#include <QTimer>

namespace orvanel {

namespace {

// The shell's profile switch: the activation flow on the shell's page, staying on that page.
QCoro::Task<> activateFromShell(QPointer<QObject> page, QPointer<AppRouter> router, Scope *scope, ViewerProfile profile)
{
    // Page and router arrive by value as guarded pointers, because a coroutine keeps its
    // parameters while suspended and either object may go in the meantime.
    auto host = std::make_shared<AppProfileFlowHost>(page, router, *scope, [] { return AppBootstrap::uiLanguage(); });
    co_await activateViewerProfileSession(std::move(host), std::move(profile), false);
}

} // namespace

// Stores its arguments and nothing more. The router and the page services stay null until
// initState.
AppBootstrap::AppBootstrap(LocalStorage &storage, ProfileSessionNotifier &profileGate, Scope &scope,
    AppBootstrapServices services, AppLifecycleSource &lifecycle, QObject *parent)
    : QObject(parent),
      m_storage(storage),
      m_profileGate(profileGate),
      m_scope(scope),
      m_services(std::move(services)),
      m_lifecycle(lifecycle)
{
}

// Has to run before QML reads the properties: the services are declared CONSTANT, so a binding
// that saw null would not be told of the later value. The order inside follows the dependencies,
// with each object made before the calls that take it.
void AppBootstrap::initState()
{
    // A second call throws before it changes anything, so existing services and connections are
    // not doubled.
    if (m_router)
        throw ProgrammingError(QStringLiteral("AppBootstrap: the router is created once"));
    m_router = createRouter(m_storage, m_profileGate, this);
    m_authServices = createAuthServices(m_scope, m_router, m_services.profileSync, this);
    m_sessionServices = new SessionPreparingServices(
        m_scope,
        [router = QPointer<AppRouter>(m_router)](const QString &location) {
            if (router)
                router->go(location);
        },
        this);
    m_profileServices = new ProfileScreenServices(
        m_scope,
        [this, router = QPointer<AppRouter>(m_router)](QObject *page, ProfileDialogs *dialogs) {
            return std::make_shared<AppProfileFlowHost>(
                page, router, m_scope, [this] { return localeName(); }, dialogs);
        },
        this);

    m_shellServices = new TopNavShellServices(m_scope, m_router, this);
    m_shellServices->setActivateProfile(
        [router = QPointer<AppRouter>(m_router), scope = &m_scope](QPointer<QObject> page, ViewerProfile profile) {
            return activateFromShell(std::move(page), router, scope, std::move(profile));
        });
    m_shellServices->setRefresh(makeShellPlaylistRefresh(m_scope));
    releaseCatalogListsOnProfileSwitch(m_scope);
    installPlayerSeams(m_scope);

    m_playerServices = createPlayerScreenServices(m_scope, this);

    installVodInfoDetailSources(m_scope);
    installSeriesInfoDetailSources(m_scope);
    // Made before the posters, the detail dialog, the home page and the AI search, which are all
    // given this object.
    m_vodServices = new VodServices(m_scope, this);
    installVodDiscoveryInvalidation();
    installSeriesDiscoveryInvalidation();
    installHomePersonalisation(m_scope);
    useEnrichmentPosters(*m_vodServices);
    m_detailServices = createDetailServices(m_scope, m_router, this);
    connectVodDetailDialog(*m_vodServices, *m_detailServices);
    m_seriesServices = createSeriesScreenServices(m_scope, this);
    m_seriesDetailServices = createSeriesDetailServices(m_scope, m_router, this);
    connectSeriesDetailDialog(*m_seriesServices, *m_seriesDetailServices);
    // Takes the film, series and detail services by reference, so it comes after the three of
    // them.
    m_homeServices = createHomeServices(m_scope, m_router, *m_vodServices, *m_seriesServices, *m_detailServices, this);
    m_settingsServices = new SettingsServices(m_scope, this);
    m_aiSearchServices = new AiSearchServices(m_scope, m_vodServices, m_seriesServices, this);
    // Dereferences the film and series services, so both must exist by now.
    connectShellAmbient();

    // Live TV opens its locations with push, while the session preparation above uses go.
    m_liveServices = new LiveServices(
        m_scope,
        [router = QPointer<AppRouter>(m_router)](const QString &location) {
            if (router)
                router->push(location);
        },
        this);
    m_liveServices->setAmbient({[](const QString &icon, const QString &name) {
                                    activateShellAmbientFromLiveLogo(std::optional<QString>(icon), name);
                                },
        [] { scheduleShellAmbientClear(); }});
    connect(&m_lifecycle, &AppLifecycleSource::stateChanged, this, &AppBootstrap::didChangeAppLifecycleState);

    auto *appearance = appAppearanceModeProvider(m_scope);
    connect(appearance, &StateNotifier::changed, this, &AppBootstrap::readAppearance);
    auto *language = appLanguageModeProvider(m_scope);
    connect(language, &StateNotifier::changed, this, &AppBootstrap::readLanguage);
    // The signals above report later changes only, so the stored values are read once by hand.
    // Both remembered names start empty, which makes the first read count as a change.
    readAppearance();
    readLanguage();
    m_services.remotePresence->start();
    runDetached(_listenToIncomingPlay(), QStringLiteral("remoteIncomingPlay"));

    // Lets initState return before the keep-alive and the restore begin. With this as context, the
    // timer's call is dropped if the bootstrap is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_services.keepAlive->start();
        runDetached(_restoreCredentials(), QStringLiteral("restoreCredentials"));
    });
}

void AppBootstrap::connectShellAmbient()
{
    // Hovered posters tint the shell's background.
    auto fromPoster = [](const QString &url) { activateShellAmbientFromPoster(std::optional<QString>(url)); };
    auto clear = [] { scheduleShellAmbientClear(); };
    m_vodServices->activateShellAmbientFromPoster = fromPoster;
    m_vodServices->scheduleShellAmbientClear = clear;
    m_seriesServices->activateShellAmbientFromPoster = fromPoster;
    m_seriesServices->scheduleShellAmbientClear = clear;
}

void AppBootstrap::onFirstFrame()
{
    runDetached(m_services.cachePruner->pruneStartupCaches(), QStringLiteral("pruneStartupCaches"));
}

bool AppBootstrap::isLight() const
{
    return AppTheme::isLight();
}

// The theme is set before the signal, so listeners already read the new colours. The comparison
// uses the stored key, not the light flag: a change between two modes that are both not light is
// still announced.
void AppBootstrap::readAppearance()
{
    const AppAppearanceMode mode = appAppearanceModeProvider(m_scope)->state();
    AppTheme::setLight(mode == AppAppearanceMode::light);
    const QString key = app_appearance_mode::toStorage(mode);
    if (key != m_appearanceKey) {
        m_appearanceKey = key;
        Q_EMIT appearanceChanged();
    }
}

// Compares the resulting locale, not the mode. Going from automatic to fixed English on an English
// system installs the texts again but sends no signal.
void AppBootstrap::readLanguage()
{
    const AppLanguageMode mode = appLanguageModeProvider(m_scope)->state();
    // Automatic follows the system's locale list; a fixed language ignores it. The texts of
    // the language are installed before anyone hears of the change.
    AppTranslations::instance().install(effectiveAppLocale(mode));
    const QString name = AppLocalizations::of()->localeName();
    if (name != m_localeName) {
        m_localeName = name;
        Q_EMIT localeChanged();
    }
}

// May be called twice in one restore, early when profiles are already visible and again at the
// end; the second call does nothing.
void AppBootstrap::markReady()
{
    if (m_ready)
        return;
    m_ready = true;
    Q_EMIT readyChanged();
}

// Without a session the splash ends at once. With a session and visible profiles it also ends at
// once, and the pull runs in the background; with a session but no visible profile, the pull is
// awaited first.
QCoro::Task<> AppBootstrap::_restoreCredentials()
{
    QPointer<AppBootstrap> self(this);
    const std::optional<BackendSession> session = m_storage.getBackendSession();
    // The trace holds a fingerprint in place of the refresh token.
    authTrace(QStringLiteral("boot: session=") + (session ? QStringLiteral("present") : QStringLiteral("absent"))
        + QStringLiteral(" token=") + authTokenFingerprint(session ? session->refreshToken : QString()));

    if (m_storage.getBackendSession()) {
        // Local copies, because the key refresh below runs after a possible suspension, when the
        // bootstrap and its members may be gone.
        const auto ping = m_services.sessionPing;
        const auto tmdb = m_services.tmdbKey;
        ping->start();
        // With a session the picker lists only profiles linked to the account; the storage
        // always holds at least the unlinked first profile, so that one does not count.
        if (!visibleViewerProfiles(m_storage).isEmpty()) {
            markReady();
            runDetached(_hydrateRemoteProfilesQuietly(), QStringLiteral("restoreCredentials.hydrate"));
        } else {
            // The splash stays until the account's profiles are here or the pull failed.
            co_await _hydrateRemoteProfilesQuietly();
        }
        runDetached(tmdb->refreshFromBackend(), QStringLiteral("tmdbKey.refresh"));
    }
    // Reached on every path, including after a failed pull, so the splash cannot stay up for want
    // of profiles.
    if (self)
        self->markReady();
}

// Catches whatever the pull throws, so a failed pull does not break off the restore that awaits
// it. The outcome is sorted after the handler: success refreshes the profile list, expected
// failures end quietly and the rest are reported.
QCoro::Task<> AppBootstrap::_hydrateRemoteProfilesQuietly()
{
    QPointer<AppBootstrap> self(this);
    const auto sync = m_services.profileSync;
    const auto report = m_services.reportError;
    std::exception_ptr failure;
    try {
        auto hydrate = sync->hydrateRemoteProfiles();
        co_await std::move(hydrate);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // The pull may have changed the stored profiles, so the list is read again for whoever
        // shows it.
        if (self)
            viewerProfilesProvider(self->m_scope)->refresh();
        co_return;
    }
    // An empty status equals neither number, so failures without an HTTP answer go on to the
    // network check. A 401 or 403 means the account was refused, which is not reported here.
    const std::optional<int> status = failureStatus(failure);
    if (status == 401 || status == 403)
        co_return;
    if (isTransientNetworkError(failure))
        co_return;
    if (report)
        report(failure, QStringLiteral("restoreCredentials.hydrate"));
}

void AppBootstrap::listenToBackendSession(BackendSessionNotifier *notifier)
{
    // Takes the present state as the starting point. If the viewer is already signed in, the next
    // signal with true is no gain and does not start the ping a second time.
    m_hadSession = notifier->isSignedIn();
    connect(notifier, &BackendSessionNotifier::changed, this,
        [this, notifier] { onBackendSessionChanged(notifier->isSignedIn()); });
}

// Acts on the edges only: false to true starts the ping and refreshes the key, true to false stops
// the ping, and a repeated value does nothing.
void AppBootstrap::onBackendSessionChanged(bool signedIn)
{
    const bool had = m_hadSession;
    m_hadSession = signedIn;
    if (!had && signedIn) {
        runDetached(m_services.tmdbKey->refreshFromBackend(), QStringLiteral("tmdbKey.refresh"));
        m_services.sessionPing->start();
    } else if (had && !signedIn) {
        // The router's redirect, not this listener, takes the viewer to the account screen.
        m_services.sessionPing->stop();
    }
}

// Awaits one list of locations and handles it in order. With several entries each is navigated to
// in turn, so the last non-empty one remains. The guard is checked before every entry.
QCoro::Task<> AppBootstrap::_listenToIncomingPlay()
{
    QPointer<AppBootstrap> self(this);
    const auto presence = m_services.remotePresence;
    auto requests = presence->incomingPlay();
    const QList<QString> locations = co_await std::move(requests);
    for (const QString &location : locations) {
        if (!self)
            co_return;
        self->onRemoteIncomingPlay(location);
    }
}

void AppBootstrap::onRemoteIncomingPlay(const QString &location)
{
    if (!location.isEmpty() && m_router)
        m_router->go(location);
}

// Before the restore is finished the ping is left to the restore itself, so early state changes
// are dropped.
void AppBootstrap::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (!m_ready)
        return;
    switch (state) {
    case AppLifecycleState::resumed:
        // The ping starts again only with a stored session, so a signed-out viewer coming back
        // does not cause one.
        if (m_storage.hasBackendSession())
            m_services.sessionPing->start();
        if (m_services.foregroundGate)
            m_services.foregroundGate->onForeground();
        m_services.healthMonitor->onAppResumed();
        break;
    // Neither stops nor starts anything; the ping goes on while the window is merely inactive.
    case AppLifecycleState::inactive:
        break;
    // Passing from hidden to paused runs this branch twice, so stop and onBackground have to bear
    // repeated calls.
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        m_services.sessionPing->stop();
        if (m_services.foregroundGate)
            m_services.foregroundGate->onBackground();
        break;
    }
}

AppUpdateStatusNotifier *AppBootstrap::updateStatus() const
{
    return appUpdateStatusProvider(m_scope);
}

// Static, so that the shell's profile switch can ask for the language without holding the
// bootstrap.
QString AppBootstrap::uiLanguage()
{
    return AppLocalizations::of()->localeName();
}

} // namespace orvanel
