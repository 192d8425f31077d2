import QtQuick
import QtQuick.Window
import Orvanel.Shared
import Orvanel.Features.Session
import Orvanel.Features.Profiles

import Orvanel.Features.Player
import Orvanel.Features.Settings
import OrvanelTV

// The routed pages and the snack bar as the root component lays them out.
Window {
    id: window

    required property AppRouter router
    required property SessionPreparingServices services
    property ProfileScreenServices profileServices: null

    property PlayerScreenServices playerServices: null
    property SettingsServices settingsServices: null

    width: 1280
    height: 720
    visible: true
    color: AppTheme.background

    RouterView {
        width: window.width
        height: window.height
        router: window.router
        sessionServices: window.services
        profileServices: window.profileServices

        playerServices: window.playerServices
        settingsServices: window.settingsServices
    }

    AppSnackBar {
        objectName: "snacks"
    }
}
