import QtQuick
import QtQuick.Window
import Orvanel.Shared
import Orvanel.Features.Home

// The home page alone in a window, over the shell's background.
Window {
    id: window

    required property HomeServices services

    width: 1280
    height: 800
    visible: true
    color: AppTheme.background

    HomeScreen {
        anchors.fill: parent
        services: window.services
    }
}
