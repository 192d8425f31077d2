import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// A row with a switch. Without a changeHandler it is dimmed, takes no clicks and no focus; a
// click anywhere on an enabled row calls the handler once with the opposite value.
Item {
    id: tile

    property string icon
    property string title
    property string subtitle
    property bool checked: false
    // function(bool)
    property var changeHandler: null
    readonly property bool interactive: typeof changeHandler === "function"

    implicitHeight: Math.max(row.implicitHeight, 40) + 28
    activeFocusOnTab: interactive
    Keys.onSpacePressed: if (interactive) changeHandler(!checked)

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.borderRadius
        color: rowArea.containsMouse && tile.interactive ? AppTheme.monoOverlay(0.04) : "transparent"
    }
    MouseArea {
        id: rowArea
        objectName: "settingsSwitchRow"
        anchors.fill: parent
        enabled: tile.interactive
        hoverEnabled: true
        cursorShape: tile.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.changeHandler(!tile.checked)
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
            tint: tile.interactive ? AppTheme.text : AppTheme.textDim
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - SettingsStyle.iconBadgeSize - SettingsStyle.inlineGap * 2 - toggle.width
            spacing: SettingsStyle.smallGap
            Text {
                width: parent.width
                text: tile.title
                wrapMode: Text.Wrap
                color: tile.interactive ? AppTheme.text : AppTheme.textDim
                font.family: AppTheme.fontFamily
                font.pixelSize: SettingsStyle.titleFontSize
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                visible: text !== ""
                text: tile.subtitle
                wrapMode: Text.Wrap
                color: AppTheme.textDim
                font.family: AppTheme.fontFamily
                font.pixelSize: SettingsStyle.bodyFontSize
                lineHeight: 1.4
            }
        }
        Switch {
            id: toggle
            objectName: "settingsSwitch"
            anchors.verticalCenter: parent.verticalCenter
            checked: tile.checked
            enabled: tile.interactive
            focusPolicy: Qt.NoFocus
            // The handler decides; the switch shows the value it is given.
            onToggled: {
                const wanted = checked
                checked = Qt.binding(function() { return tile.checked })
                tile.changeHandler(wanted)
            }
        }
    }
}
