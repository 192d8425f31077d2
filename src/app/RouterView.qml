import QtQuick
import Orvanel.Shared
import Orvanel.Features.Auth
import Orvanel.Features.Session
import Orvanel.Features.Profiles
import Orvanel.Features.Live

import Orvanel.Features.Player

import Orvanel.Features.Vod
import Orvanel.Features.Home
import Orvanel.Features.Settings
import Orvanel.Features.AiSearch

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
    // What the home page reads; without it the "/" branch shows its placeholder.
    property HomeServices homeServices
    // What the settings screens read; without it their routes show placeholders.
    property SettingsServices settingsServices
    // What the AI search screen reads; without it "/ai-search" shows its placeholder.
    property AiSearchServices aiSearchServices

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
            homeServices: view.homeServices

            liveServices: view.liveServices
        }
    }

    // One page per router page: a new page builds a new screen; a replace keeps the page, and
    // the screen (the player's) takes the new location's parameters.
    Repeater {
        model: view.router.shellOnTop ? [] : [view.router.pageKey]
        delegate: FocusScope {
            id: routedPage
            objectName: "routedPage"
            width: view.width
            height: view.height
            focus: true
            Component.onCompleted: forceActiveFocus()

            Loader {
                anchors.fill: parent
                focus: true
                sourceComponent: view.pageFor(view.router.screen)
            }

            // Keys the page itself leaves alone come up to here.
            Keys.onEscapePressed: function(event) { event.accepted = view.goBack() }
            Keys.onPressed: function(event) {
                const altLeft = event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier)
                if (altLeft || event.key === Qt.Key_Back)
                    event.accepted = view.goBack()
            }
            // The mouse's back button; every other button passes through to the page.
            MouseArea {
                anchors.fill: parent
                z: 1000
                acceptedButtons: Qt.BackButton
                onClicked: view.goBack()
            }
        }
    }

    // Whether the top page has a back action: any stacked page but the player (which handles
    // its own keys), and every placeholder (home when nothing lies below it).
    function hasBackAction() {
        if (view.router.shellOnTop || view.router.screen === "PlayerScreen")
            return false
        return view.router.canPop || view.pageFor(view.router.screen) === placeholder
    }
    function goBack() {
        if (!hasBackAction())
            return false
        if (view.router.canPop)
            view.router.pop()
        else
            view.router.go("/")
        return true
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

        if (screen === "SettingsScreen" && view.settingsServices)
            return settingsScreen
        if (screen === "HiddenCategoriesScreen" && view.settingsServices)
            return hiddenCategoriesScreen
        if (screen === "PlayerScreen" && view.playerServices)
            return playerScreen
        if (screen === "AiSearchScreen" && view.aiSearchServices)
            return aiSearchScreen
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
        id: settingsScreen
        SettingsScreen {
            services: view.settingsServices
            router: view.router
            path: view.router.path
            profilesPanel: view.profileServices ? embeddedProfiles : null
        }
    }

    Component {
        id: embeddedProfiles
        ProfilesManagementPanel {
            services: view.profileServices
            router: view.router
            embedded: true
        }
    }

    Component {
        id: hiddenCategoriesScreen
        HiddenCategoriesScreen {
            services: view.settingsServices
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
        id: aiSearchScreen
        AiSearchScreen {
            services: view.aiSearchServices
            router: view.router
            path: view.router.path
        }
    }

    Component {
        id: placeholder
        RoutePlaceholder {
            router: view.router
            screen: view.router.screen
            path: view.router.path
            backAction: function() { view.goBack() }
        }
    }
}
