import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// "Add profile": a filled button with a plus icon.
Button {
    id: button

    implicitHeight: 44
    leftPadding: 18
    rightPadding: 20
    hoverEnabled: true
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: Row {
        spacing: 8
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "add"
            size: 20
            color: AppTheme.onSelectedFill
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Add profile")
            color: AppTheme.onSelectedFill
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
    background: Rectangle {
        radius: AppTheme.borderRadiusSm
        color: AppTheme.selectedFill
        opacity: button.hovered ? 0.9 : 1
    }
}
