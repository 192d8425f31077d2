import QtQuick
import Orvanel.Shared

// One selectable row of a player sheet: its label, and a check mark when it is the current
// choice. Hover highlights it; a click picks it.
Rectangle {
    id: item

    property string label
    property bool selected: false
    signal tapped()

    implicitHeight: 48
    color: hover.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : (selected ? Qt.rgba(1, 1, 1, 0.05) : "transparent")
    Behavior on color { ColorAnimation { duration: 120 } }

    Text {
        anchors { left: parent.left; leftMargin: 20; right: check.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        text: item.label
        elide: Text.ElideRight
        color: item.selected ? "white" : Qt.rgba(1, 1, 1, 0.78)
        font.pixelSize: 14
        font.weight: item.selected ? Font.DemiBold : Font.Normal
    }
    MaterialIcon {
        id: check
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        name: "check"
        size: 20
        color: "white"
        visible: item.selected
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.tapped()
    }
}
