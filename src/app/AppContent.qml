import QtQuick
import Orvanel.Shared
import OrvanelTV
import Orvanel.Features.Home

// The routed application inside the desktop layout scope, with the layers over every page.
// A file of its own so the window opens (with the splash) before any page type is loaded.
AppLayoutScope {
    id: scope

    required property AppBootstrap bootstrap

    layout: AppLayoutScope.AppLayout.desktop

    // Keyed by the appearance: a change rebuilds the whole page stack.
    Repeater {
        model: [scope.bootstrap.appearanceKey]
        delegate: RouterView {
            width: scope.width
            height: scope.height
            router: scope.bootstrap.router
            authServices: scope.bootstrap.authServices
            updateStatus: scope.bootstrap.updateStatus
            sessionServices: scope.bootstrap.sessionServices
            profileServices: scope.bootstrap.profileServices
            shellServices: scope.bootstrap.shellServices
            playerServices: scope.bootstrap.playerServices
            vodServices: scope.bootstrap.vodServices
            seriesServices: scope.bootstrap.seriesServices
            homeServices: scope.bootstrap.homeServices
            settingsServices: scope.bootstrap.settingsServices
            aiSearchServices: scope.bootstrap.aiSearchServices

            liveServices: scope.bootstrap.liveServices
        }
    }

    // Keeps the trending hero backdrops in the image cache; draws nothing.
    TrendingHeroPrecacheListener {
        services: scope.bootstrap.homeServices
    }

    // Detail dialogs open over every page.
    VodDetailDialogLayer {
        services: scope.bootstrap.detailServices
        seriesServices: scope.bootstrap.seriesDetailServices
    }
    SeriesDetailDialogLayer {
        services: scope.bootstrap.seriesDetailServices
        movieServices: scope.bootstrap.detailServices
    }

    // The one messenger of the application, over the routed pages.
    AppSnackBar { }

    // The top layer: a blocked version sees only the update page.
    AppUpdateGate {
        width: scope.width
        height: scope.height
        source: scope.bootstrap.updateStatus
        language: Qt.uiLanguage
    }
}
