import QtQuick
import Orvanel.Features.Player

// The chrome over the video: a dark scrim strongest at the top and bottom edges, the top bar,
// the centre area (a tap hides the chrome, a double tap toggles full screen) with the compact
// chrome's round transport buttons, and the bottom bar's place. It fades over 300 ms.
Item {
    id: overlay

    required property PlayerScreenModel model
    // The chrome gate's flag.
    property bool chromeVisible: true

    readonly property bool compact: PlayerChromeLayout.compact(width, height)
    property real level: chromeVisible ? 1 : 0
    Behavior on level { NumberAnimation { duration: 300 } }

    objectName: "playerOverlay"

    Rectangle {
        objectName: "playerScrim"
        anchors.fill: parent
        opacity: overlay.level
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.62) }
            GradientStop { position: 0.2; color: Qt.rgba(0, 0, 0, 0.22) }
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 0.8; color: Qt.rgba(0, 0, 0, 0.22) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.62) }
        }
    }

    PlayerTopBar {
        id: topBar
        width: parent.width
        windowWidth: overlay.width
        windowHeight: overlay.height
        model: overlay.model
        opacity: overlay.chromeVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }

    Item {
        id: centre
        objectName: "playerCentreArea"
        anchors.top: topBar.bottom
        anchors.bottom: bottomBar.top
        width: parent.width

        // Nothing plays while the stream opens or after a failure: the taps then belong to
        // the video layer's panel (its Retry) under the chrome.
        PlayerTapArea {
            anchors.fill: parent
            visible: overlay.model.hasPlayerState
            dragsWindow: overlay.model.miniPlayerActive
            onSingleTap: overlay.model.hideControlsNow()
            onDoubleTap: overlay.model.toggleFullscreen()
        }

        MobileCenterTransportControls {
            anchors.centerIn: parent
            visible: overlay.model.hasPlayerState && overlay.compact && !overlay.model.miniPlayerActive
            model: overlay.model
            opacity: overlay.chromeVisible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300 } }
        }
    }

    // The live or the on-demand bottom bar, once something plays.
    Item {
        id: bottomBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: barLoader.item ? barLoader.item.height : 0

        Loader {
            id: barLoader
            width: parent.width
            active: overlay.model.hasPlayerState
            sourceComponent: overlay.model.isLive ? liveBar : vodBar
        }
        Component {
            id: liveBar
            LiveBottomBar {
                model: overlay.model
                chromeVisible: overlay.chromeVisible
                compact: overlay.compact
            }
        }
        Component {
            id: vodBar
            VodBottomBar {
                model: overlay.model
                chromeVisible: overlay.chromeVisible
                compact: overlay.compact
            }
        }
    }
}
