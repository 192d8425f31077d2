import QtQuick
import Orvanel.Shared
import Orvanel.Features.Settings

// One category of the narrow strip: the outline icon and the title.
Item {
    id: chip

    required property var category
    readonly property bool active: category.active
    signal selected()

    objectName: "settingsChip_" + category.key
    width: row.implicitWidth + 28
    height: 38

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: chip.active ? AppTheme.monoOverlay(0.12) : AppTheme.monoOverlay(0.04)
        border.width: 1
        border.color: chip.active ? AppTheme.monoOverlay(0.2) : AppTheme.monoOverlay(0.08)
        Behavior on color { ColorAnimation { duration: 140 } }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.selected()
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            sourceSize: Qt.size(36, 36)
            source: SettingsStyle.iconSource(chip.category.icon, AppTheme.text)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.category.title
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            font.weight: chip.active ? Font.DemiBold : Font.Medium
        }
    }
}
