#pragma once

// The root of the application: creates the router, restores the stored account session
// behind the splash, then publishes the routed application's theme flag and locale, and
// reacts to lifecycle changes and to the account session appearing or going.

#include "app_services.h"
#include "core/backend/app_update_status.h"
#include "features/home/home_services.h"
#include "shared/platform/app_lifecycle.h"
#include "shared/widgets/series/series_services.h"
#include "shared/widgets/vod_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AppRouter;
class AuthServices;
class SessionPreparingServices;
class ProfileScreenServices;
class TopNavShellServices;
class DetailServices;
class SeriesDetailServices;

class PlayerScreenServices;

class LiveServices;
class SettingsServices;
class AiSearchServices;

class BackendSessionNotifier;
class LocalStorage;
class ProfileSessionNotifier;
class Scope;

class AppBootstrap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The start-up creates the bootstrap")
    Q_MOC_INCLUDE("shared/router/app_router.h")
    Q_MOC_INCLUDE("features/auth/auth_services.h")
    Q_MOC_INCLUDE("features/session/session_preparing_model.h")
    Q_MOC_INCLUDE("features/profiles/profile_screen_services.h")

    Q_MOC_INCLUDE("shared/widgets/top_nav_shell/top_nav_shell_services.h")

    Q_MOC_INCLUDE("features/player/player_screen_services.h")

    Q_MOC_INCLUDE("shared/detail/detail_services.h")
    Q_MOC_INCLUDE("shared/detail/series_detail_services.h")

    Q_MOC_INCLUDE("features/live/live_screen_model.h")
    Q_MOC_INCLUDE("features/settings/settings_services.h")
    Q_MOC_INCLUDE("features/ai_search/ai_search_services.h")
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(AppRouter *router READ router CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The stored form of the appearance; the page stack is keyed by it.
    Q_PROPERTY(QString appearanceKey READ appearanceKey NOTIFY appearanceChanged)
    Q_PROPERTY(bool light READ isLight NOTIFY appearanceChanged)
    // "en", "fr" or "es".
    Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)
    // Whether this version may run (the update gate) and whether it is a beta.
    Q_PROPERTY(orvanel::AppUpdateStatusNotifier *updateStatus READ updateStatus CONSTANT)
    // What the account screen and the forgot-password sheet call (made by initState).
    Q_PROPERTY(orvanel::AuthServices *authServices READ authServices CONSTANT)
    // What the session preparation page reads (made with the router).
    Q_PROPERTY(orvanel::SessionPreparingServices *sessionServices READ sessionServices CONSTANT)
    // What the profile picker and the profile management read (made with the router).
    Q_PROPERTY(orvanel::ProfileScreenServices *profileServices READ profileServices CONSTANT)

    // What the navigation shell reads and calls (made with the router).
    Q_PROPERTY(orvanel::TopNavShellServices *shellServices READ shellServices CONSTANT)
    // What the Live TV tab reads (made with the router).
    Q_PROPERTY(orvanel::LiveServices *liveServices READ liveServices CONSTANT)

    // What the player page reads (made with the router).
    Q_PROPERTY(orvanel::PlayerScreenServices *playerServices READ playerServices CONSTANT)

    // What the Movies screen reaches outside itself (made with the router).
    Q_PROPERTY(orvanel::VodServices *vodServices READ vodServices CONSTANT)
    Q_PROPERTY(orvanel::SeriesServices *seriesServices READ seriesServices CONSTANT)
    // What the home page reaches outside itself (made with the router).
    Q_PROPERTY(orvanel::HomeServices *homeServices READ homeServices CONSTANT)
    // What the settings screens read.
    Q_PROPERTY(orvanel::SettingsServices *settingsServices READ settingsServices CONSTANT)
    // What the AI search screen reads.
    Q_PROPERTY(orvanel::AiSearchServices *aiSearchServices READ aiSearchServices CONSTANT)
    // What the detail dialogs read and do (made with the router).
    Q_PROPERTY(orvanel::DetailServices *detailServices READ detailServices CONSTANT)
    Q_PROPERTY(orvanel::SeriesDetailServices *seriesDetailServices READ seriesDetailServices CONSTANT)

public:
    // `scope` is the application scope holding `storage` and `profileGate`.
    AppBootstrap(LocalStorage &storage, ProfileSessionNotifier &profileGate, Scope &scope,
        AppBootstrapServices services, AppLifecycleSource &lifecycle, QObject *parent = nullptr);

    // Creates the router, listens to the lifecycle and the preferences, and schedules the
    // keep-alive and the session restore for the next turn of the event loop.
    void initState();
    // After the first frame: the start-up cache pruning, not awaited.
    void onFirstFrame();
    // The session listener over the account session notifier.
    void listenToBackendSession(BackendSessionNotifier *notifier);
    // The account session as the listener sees it: gained, lost or unchanged.
    void onBackendSessionChanged(bool signedIn);
    // A remote play request for this device: a non-empty location replaces the current one.
    void onRemoteIncomingPlay(const QString &location);
    void didChangeAppLifecycleState(AppLifecycleState state);

    bool isReady() const { return m_ready; }
    AppRouter *router() const { return m_router; }
    AuthServices *authServices() const { return m_authServices; }
    static QString title() { return QStringLiteral("OrvanelTV"); }
    QString appearanceKey() const { return m_appearanceKey; }
    bool isLight() const;
    QString localeName() const { return m_localeName; }
    AppUpdateStatusNotifier *updateStatus() const;
    SessionPreparingServices *sessionServices() const { return m_sessionServices; }
    ProfileScreenServices *profileServices() const { return m_profileServices; }

    TopNavShellServices *shellServices() const { return m_shellServices; }
    // The language the profile flows speak ("en", "fr" or "es").
    static QString uiLanguage();
    LiveServices *liveServices() const { return m_liveServices; }

    PlayerScreenServices *playerServices() const { return m_playerServices; }

    VodServices *vodServices() const { return m_vodServices; }
    SeriesServices *seriesServices() const { return m_seriesServices; }
    HomeServices *homeServices() const { return m_homeServices; }
    SettingsServices *settingsServices() const { return m_settingsServices; }
    AiSearchServices *aiSearchServices() const { return m_aiSearchServices; }
    DetailServices *detailServices() const { return m_detailServices; }
    SeriesDetailServices *seriesDetailServices() const { return m_seriesDetailServices; }

Q_SIGNALS:
    void readyChanged();
    void appearanceChanged();
    void localeChanged();

private:
    QCoro::Task<> _restoreCredentials();
    QCoro::Task<> _hydrateRemoteProfilesQuietly();
    // Follows the remote play requests for this device for the life of the application.
    QCoro::Task<> _listenToIncomingPlay();
    void markReady();
    void readAppearance();
    void connectShellAmbient();
    void readLanguage();

    LocalStorage &m_storage;
    ProfileSessionNotifier &m_profileGate;
    Scope &m_scope;
    AppBootstrapServices m_services;
    AppLifecycleSource &m_lifecycle;
    AppRouter *m_router = nullptr;
    AuthServices *m_authServices = nullptr;
    SessionPreparingServices *m_sessionServices = nullptr;
    ProfileScreenServices *m_profileServices = nullptr;

    TopNavShellServices *m_shellServices = nullptr;

    PlayerScreenServices *m_playerServices = nullptr;

    VodServices *m_vodServices = nullptr;
    SeriesServices *m_seriesServices = nullptr;
    HomeServices *m_homeServices = nullptr;
    SettingsServices *m_settingsServices = nullptr;
    AiSearchServices *m_aiSearchServices = nullptr;
    DetailServices *m_detailServices = nullptr;
    SeriesDetailServices *m_seriesDetailServices = nullptr;

    LiveServices *m_liveServices = nullptr;
    bool m_ready = false;
    bool m_hadSession = false;
    QString m_appearanceKey;
    QString m_localeName;
};

} // namespace orvanel
