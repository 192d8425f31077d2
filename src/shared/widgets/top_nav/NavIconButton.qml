import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// A square bar button with a Material icon: a soft fill while hovered, a tooltip.
Item {
    id: button

    property string icon
    property real size: 44
    property real iconSize: 21
    property real radius: size / 2
    property string tooltip
    property color hoverInk: AppTheme.text
    signal tapped()

    readonly property bool hovered: mouse.containsMouse

    width: size
    height: size
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    SquircleShape {
        anchors.fill: parent
        radius: button.radius
        color: button.hovered ? AppTheme.monoOverlay(0.14) : "transparent"
        Behavior on color { ColorAnimation { duration: 160 } }
    }
    MaterialIcon {
        anchors.centerIn: parent
        name: button.icon
        size: button.iconSize
        color: button.hovered ? button.hoverInk : AppTheme.textMuted
        Behavior on color { ColorAnimation { duration: 160 } }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }

    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 500
}
