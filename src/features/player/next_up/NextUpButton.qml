import QtQuick
import Orvanel.Shared

// A button of the next-up card: primary ones light grey with black text (a glow under the
// pointer), secondary ones a faint white.
Rectangle {
    id: button

    property string label
    property string icon
    property bool primary: false
    signal pressed()

    readonly property bool hovered: area.containsMouse

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 38
    radius: 10
    color: primary ? Qt.rgba(0.9, 0.9, 0.9, 1) : Qt.rgba(1, 1, 1, hovered ? 0.24 : 0.14)
    Behavior on color { ColorAnimation { duration: 140 } }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: parent.radius + 3
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(1, 1, 1, 0.25)
        visible: button.primary && button.hovered
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        MaterialIcon {
            visible: button.icon.length > 0
            name: button.icon
            size: 18
            color: button.primary ? "black" : "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.label
            color: button.primary ? "black" : "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.pressed()
    }
}
