import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// The text buttons of the account dialogs (Cancel, the mode link).
AbstractButton {
    id: button

    property color ink: AppTheme.text

    implicitHeight: 40
    implicitWidth: label.implicitWidth + 24
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    background: Rectangle {
        radius: AppTheme.borderRadiusSm
        color: button.hovered && button.enabled ? AppTheme.monoOverlay(0.06) : "transparent"
    }
    contentItem: Text {
        id: label
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.ink
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
}
