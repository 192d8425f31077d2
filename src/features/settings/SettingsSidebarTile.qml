import QtQuick
import Orvanel.Shared
import Orvanel.Features.Settings

// One category of the sidebar: its outline icon in a badge, the title over the subtitle.
Item {
    id: tile

    required property var category
    readonly property bool active: category.active
    signal selected()

    objectName: "settingsCategory_" + category.key
    implicitHeight: Math.max(56, textColumn.implicitHeight + 20)

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.borderRadiusSm
        color: tile.active ? AppTheme.monoOverlay(0.08) : (area.containsMouse ? AppTheme.monoOverlay(0.04) : "transparent")
        border.width: 1
        border.color: tile.active ? AppTheme.monoOverlay(0.14) : "transparent"
        Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.selected()
    }
    SettingsIconBadge {
        id: badge
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        size: 34
        outlineIcon: tile.category.icon
        tint: tile.active ? AppTheme.text : AppTheme.textMuted
    }
    Column {
        id: textColumn
        x: badge.x + badge.width + 12
        width: tile.width - x - 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: tile.category.title
            elide: Text.ElideRight
            color: tile.active ? AppTheme.text : AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: tile.active ? Font.DemiBold : Font.Medium
        }
        Text {
            width: parent.width
            text: tile.category.subtitle
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: AppTheme.textDim
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }
}
