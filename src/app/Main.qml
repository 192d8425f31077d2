import QtQuick
import Orvanel.Shared
import OrvanelTV

// The root: the splash until the session is restored, then the routed application inside
// the desktop layout scope. The window is shown, focused and maximised by the start-up; its
// standard controls wear the theme. The application's pages are loaded only once the splash is
// on screen, so the window opens without waiting for them.
AppWindow {
    id: root

    required property AppBootstrap bootstrap

    // True from the first frame on.
    property bool splashShown: false

    title: bootstrap.title
    minimumWidth: 900
    minimumHeight: 520
    width: 1280
    height: 720

    Connections {
        target: root
        enabled: !root.splashShown
        function onFrameSwapped() { root.splashShown = true }
    }

    Splash {
        anchors.fill: parent
        visible: !root.bootstrap.ready || !content.item
    }

    Loader {
        id: content
        anchors.fill: parent

        readonly property bool wanted: root.bootstrap.ready && root.splashShown
        function load() {
            if (wanted && !item)
                setSource("AppContent.qml", { bootstrap: root.bootstrap })
        }
        onWantedChanged: load()
        Component.onCompleted: load()
    }
}
