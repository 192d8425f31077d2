import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The scrim and the drawer sliding in from the right edge (220 ms each way).
Item {
    id: overlay

    property real drawerWidth: 320
    property bool shown: false
    // What the panel's glass blurs.
    property Item backdrop: null
    default property alias drawer: panel.data
    signal dismissed()

    // Escape closes the drawer like a click on the scrim: the open drawer holds the keyboard.
    onShownChanged: if (shown) forceActiveFocus()
    Keys.onEscapePressed: function(event) {
        event.accepted = overlay.shown
        if (overlay.shown)
            overlay.dismissed()
    }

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

    SquircleMask {
        id: panelMask
        width: panel.width
        height: panel.height
        topLeftRadius: 26
        bottomLeftRadius: 26
        topRightRadius: 0
        bottomRightRadius: 0
        visible: false
    }

    // The panel's blur, a sibling moving with it (so it re-reads what lies behind it).
    TvAwareBackdropBlur {
        x: panel.x
        width: panel.width
        height: panel.height
        sigma: 30
        backdrop: overlay.backdrop
        layer.enabled: blurs
        layer.effect: OpacityMask { maskSource: panelMask }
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
