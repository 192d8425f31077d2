import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// The filled submit button of the account dialogs; while busy it is disabled and shows an
// 18 px ring in place of its label.
AbstractButton {
    id: button

    property bool busy: false

    enabled: !busy
    implicitHeight: 40
    implicitWidth: Math.max(label.implicitWidth + 36, 110)
    hoverEnabled: true
    background: Rectangle {
        radius: AppTheme.borderRadiusSm
        color: button.hovered && !button.busy ? Qt.tint(AppTheme.selectedFill, Qt.rgba(0.5, 0.5, 0.5, 0.12))
                                              : AppTheme.selectedFill
        opacity: button.busy ? 0.7 : 1
    }
    contentItem: Item {
        Text {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            color: AppTheme.onSelectedFill
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        BusyIndicator {
            objectName: "submitProgress"
            anchors.centerIn: parent
            width: 18
            height: 18
            padding: 0
            visible: button.busy
            running: button.busy
        }
    }
}
