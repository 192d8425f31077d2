import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// A text button of the profile dialogs, at least 40 high with 12 px at each side.
Button {
    id: button

    property color textColor: AppTheme.text

    flat: true
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true

    contentItem: Text {
        text: button.text
        color: button.textColor
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.weight: button.font.weight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: AppTheme.borderRadiusSm
        color: button.hovered || button.visualFocus ? Qt.rgba(button.textColor.r, button.textColor.g,
                                                               button.textColor.b, 0.08) : "transparent"
    }
}
