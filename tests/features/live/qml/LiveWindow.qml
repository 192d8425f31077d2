import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Orvanel.Shared
import Orvanel.Features.Live
import OrvanelTV

// The routed pages with the Live TV tab built, as the root component lays them out, and a
// field standing in for the shell's search field.
Window {
    id: window

    required property AppRouter router
    required property LiveServices services

    width: 1280
    height: 800
    visible: true
    color: AppTheme.background

    RouterView {
        width: window.width
        height: window.height
        router: window.router
        liveServices: window.services
    }

    TextField {
        objectName: "searchField"
        x: window.width - width - 20
        y: 16
        width: 200
    }
}
