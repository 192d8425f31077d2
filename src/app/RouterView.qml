import QtQuick
import Orvanel.Shared
import Orvanel.Features.Auth
import Orvanel.Features.Session
import Orvanel.Features.Profiles
import Orvanel.Features.Live

import Orvanel.Features.Player

import Orvanel.Features.Vod

// Shows the router's current page: the shell with its four branches (kept alive while it
// is in the page stack), or the page stacked over it.
Item {
    id: view

    required property AppRouter router
    property AuthServices authServices: null
    property AppUpdateStatusSource updateStatus: null
    // What the session preparation page reads; without it that route shows its placeholder.
    property SessionPreparingServices sessionServices
    // What the profile picker and the profile management read; without it they show placeholders.
    property ProfileScreenServices profileServices

    // What the navigation shell reads and calls.
    property TopNavShellServices shellServices: null
    // What the Live TV tab reads; without it that branch shows its placeholder.
    property LiveServices liveServices: null

    // What the player page reads; without it the player route shows its placeholder.
    property PlayerScreenServices playerServices: null

    // What the Movies screen reads; without it the "/vod" branch shows its placeholder.
    property VodServices vodServices
    // What the Series screen reads; without it the "/series" branch shows its placeholder.
    property SeriesServices seriesServices

    Loader {
        anchors.fill: parent
        active: view.router.shellInStack
        visible: view.router.shellOnTop
        enabled: visible
        sourceComponent: ShellPage {
            router: view.router
            shellServices: view.shellServices
            updateStatus: view.updateStatus

            vodServices: view.vodServices
            seriesServices: view.seriesServices

            liveServices: view.liveServices
        }
    }

    // One page per router page: a new page builds a new screen; a replace keeps the page, and
    // the screen (the player's) takes the new location's parameters.
    Repeater {
        model: view.router.shellOnTop ? [] : [view.router.pageKey]
        delegate: Loader {
            width: view.width
            height: view.height
            sourceComponent: view.pageFor(view.router.screen)
        }
    }

    // Screens not built yet stand in as placeholders naming their route.
    function pageFor(screen) {
        if (screen === "OrvanelAccountScreen" && view.authServices)
            return accountScreen
        if (screen === "SessionPreparingScreen" && view.sessionServices)
            return sessionPreparing
        if (screen === "ProfileSelectScreen" && view.profileServices)
            return profileSelect
        if (screen === "ProfilesSettingsScreen" && view.profileServices)
            return profilesSettings

        if (screen === "PlayerScreen" && view.playerServices)
            return playerScreen
        return placeholder
    }

    Component {
        id: accountScreen
        OrvanelAccountScreen {
            router: view.router
            services: view.authServices
            updateStatus: view.updateStatus
        }
    }

    Component {
        id: sessionPreparing
        SessionPreparingScreen {
            services: view.sessionServices
            router: view.router
            path: view.router.path
        }
    }

    Component {
        id: profileSelect
        ProfileSelectScreen {
            services: view.profileServices
            router: view.router
            path: view.router.path
            updateStatus: view.updateStatus
        }
    }

    Component {
        id: profilesSettings
        ProfilesSettingsScreen {
            services: view.profileServices
            router: view.router
            path: view.router.path
        }
    }

    Component {
        id: playerScreen
        PlayerScreen {
            services: view.playerServices
            router: view.router
        }
    }

    Component {
        id: placeholder
        RoutePlaceholder {
            router: view.router
            screen: view.router.screen
            path: view.router.path
        }
    }
}
