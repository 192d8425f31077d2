import QtQuick
import Orvanel.Shared
import OrvanelTV
import Orvanel.Features.Home

// The root: the splash until the session is restored, then the routed application inside
// the desktop layout scope. The window is shown, focused and maximised by the start-up; its
// standard controls wear the theme.
AppWindow {
    id: root

    required property AppBootstrap bootstrap

    title: bootstrap.title
    minimumWidth: 900
    minimumHeight: 520
    width: 1280
    height: 720

    Splash {
        anchors.fill: parent
        visible: !root.bootstrap.ready
    }

    Loader {
        anchors.fill: parent
        active: root.bootstrap.ready
        sourceComponent: AppLayoutScope {
            layout: AppLayoutScope.AppLayout.desktop

            // Keyed by the appearance: a change rebuilds the whole page stack.
            Repeater {
                model: [root.bootstrap.appearanceKey]
                delegate: RouterView {
                    width: root.width
                    height: root.height
                    router: root.bootstrap.router
                    authServices: root.bootstrap.authServices
                    updateStatus: root.bootstrap.updateStatus
                    sessionServices: root.bootstrap.sessionServices
                    profileServices: root.bootstrap.profileServices
                    shellServices: root.bootstrap.shellServices
                    playerServices: root.bootstrap.playerServices
                    vodServices: root.bootstrap.vodServices
                    seriesServices: root.bootstrap.seriesServices
                    homeServices: root.bootstrap.homeServices
                    settingsServices: root.bootstrap.settingsServices
                    aiSearchServices: root.bootstrap.aiSearchServices

                    liveServices: root.bootstrap.liveServices
                }
            }

            // Keeps the trending hero backdrops in the image cache; draws nothing.
            TrendingHeroPrecacheListener {
                services: root.bootstrap.homeServices
            }

            // Detail dialogs open over every page.
            VodDetailDialogLayer {
                services: root.bootstrap.detailServices
                seriesServices: root.bootstrap.seriesDetailServices
            }
            SeriesDetailDialogLayer {
                services: root.bootstrap.seriesDetailServices
                movieServices: root.bootstrap.detailServices
            }

            // The one messenger of the application, over the routed pages.
            AppSnackBar { }

            // The top layer: a blocked version sees only the update page.
            AppUpdateGate {
                width: root.width
                height: root.height
                source: root.bootstrap.updateStatus
                language: Qt.uiLanguage
            }
        }
    }
}
