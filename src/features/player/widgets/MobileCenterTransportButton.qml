import QtQuick
import Orvanel.Shared

// One round frosted button of the compact chrome's centre row; it shrinks a little while held.
Item {
    id: button

    property string icon
    // function(): the action.
    property var action: null
    property real diameter: 54
    property real iconSize: 28
    property bool primary: false
    readonly property bool pressed: area.pressed

    width: diameter
    height: diameter
    scale: pressed ? 0.94 : 1
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, button.primary ? 0.16 : 0.12)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, button.primary ? 0.3 : 0.18)
    }

    MaterialIcon {
        anchors.centerIn: parent
        name: button.icon
        size: button.iconSize
        color: "white"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (typeof button.action === "function") button.action()
    }
}
