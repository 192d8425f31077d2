import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// An outlined action of a profile card; destructive ones are drawn in red.
AbstractButton {
    id: button

    property string iconName
    property string label
    property bool destructive: false
    readonly property color tint: destructive ? "#EF5350" : AppTheme.text

    hoverEnabled: true
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 36
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    background: Rectangle {
        radius: AppTheme.borderRadiusSm
        color: button.hovered ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.08) : "transparent"
        border.color: button.destructive ? Qt.rgba(0.94, 0.33, 0.31, 0.30) : (AppTheme.light ? Qt.rgba(0, 0, 0, 0.14) : Qt.rgba(1, 1, 1, 0.14))
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                size: 16
                color: button.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: button.tint
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }
}
