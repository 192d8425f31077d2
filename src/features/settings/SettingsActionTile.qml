import QtQuick
import Orvanel.Shared
import Orvanel.Features.Settings

// A row that runs an action. Without a tapHandler it is dimmed and takes no clicks; `danger`
// paints the badge and the title red. `trailing` is drawn at its right end.
Item {
    id: tile

    property string icon
    property string title
    property string subtitle
    property bool danger: false
    property var tapHandler: null
    property Component trailing: null
    readonly property bool interactive: typeof tapHandler === "function"

    implicitHeight: Math.max(row.implicitHeight, 40) + 28
    activeFocusOnTab: interactive
    Keys.onReturnPressed: if (interactive) tapHandler()

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.borderRadius
        color: area.containsMouse && tile.interactive ? AppTheme.monoOverlay(0.04) : "transparent"
    }
    MouseArea {
        id: area
        objectName: "settingsActionRow"
        anchors.fill: parent
        enabled: tile.interactive
        hoverEnabled: true
        cursorShape: tile.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.tapHandler()
    }
    Row {
        id: row
        x: 16
        width: tile.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: SettingsStyle.inlineGap
        SettingsIconBadge {
            anchors.verticalCenter: parent.verticalCenter
            icon: tile.icon
            danger: tile.danger
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - SettingsStyle.iconBadgeSize - SettingsStyle.inlineGap - (trailingLoader.item ? trailingLoader.width + 12 : 0)
            spacing: SettingsStyle.smallGap
            Text {
                objectName: "settingsActionTitle"
                width: parent.width
                text: tile.title
                elide: Text.ElideRight
                color: !tile.interactive ? AppTheme.textDim
                     : tile.danger ? Qt.rgba(SettingsStyle.dangerRed.r, SettingsStyle.dangerRed.g, SettingsStyle.dangerRed.b, 0.92)
                     : AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: SettingsStyle.titleFontSize
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                visible: text !== ""
                text: tile.subtitle
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: AppTheme.textDim
                font.family: AppTheme.fontFamily
                font.pixelSize: SettingsStyle.bodyFontSize
                lineHeight: 1.4
            }
        }
        Loader {
            id: trailingLoader
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: tile.trailing
        }
    }
}
