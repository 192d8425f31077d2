import QtQuick
import Orvanel.Shared

// The scrim and the drawer sliding in from the right edge (220 ms each way).
Item {
    id: overlay

    property real drawerWidth: 320
    property bool shown: false
    default property alias drawer: panel.data
    signal dismissed()

    Rectangle {
        objectName: "drawerScrim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.22)
        opacity: overlay.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        MouseArea {
            anchors.fill: parent
            enabled: overlay.shown
            onClicked: overlay.dismissed()
        }
    }

    Item {
        id: panel
        objectName: "drawerPanel"
        width: overlay.drawerWidth
        height: overlay.height
        // Right edge at 0 while shown, off-screen to the right otherwise.
        x: overlay.width - (overlay.shown ? width : 0)
        Behavior on x { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    }
}
