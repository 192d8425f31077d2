import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// The outlined button of the settings panels; `danger` turns it red, `busy` swaps the icon
// for a small spinner.
AbstractButton {
    id: button

    property string iconName
    property bool danger: false
    property bool busy: false
    readonly property color foreground: danger ? SettingsStyle.dangerRed : AppTheme.text

    implicitHeight: 44
    implicitWidth: row.implicitWidth + 32
    opacity: enabled ? 1 : 0.5
    hoverEnabled: true

    background: Rectangle {
        radius: AppTheme.borderRadiusSm
        color: button.hovered ? AppTheme.monoOverlay(0.06) : "transparent"
        border.width: 1
        border.color: Qt.rgba(button.foreground.r, button.foreground.g, button.foreground.b, button.danger ? 0.34 : 0.22)
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator {
                visible: button.busy
                running: visible
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            MaterialIcon {
                visible: !button.busy && button.iconName !== ""
                name: button.iconName
                size: 18
                color: button.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                color: button.foreground
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
