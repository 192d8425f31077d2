import QtQuick
import Orvanel.Shared

// A flat text button of the account screen (mode link, forgot-password link, legal links).
Item {
    id: button

    property string text
    property real fontSize: 13
    property color color: AppTheme.text
    property bool underline: false
    property bool semiBold: false
    property real horizontalPadding: 8
    property real verticalPadding: 6
    signal clicked()

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: enabled

    Accessible.role: Accessible.Link
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        color: button.color
        font.family: AppTheme.fontFamily
        font.pixelSize: button.fontSize
        font.underline: button.underline || mouse.containsMouse || button.activeFocus
        font.weight: button.semiBold ? Font.DemiBold : Font.Normal
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Keys.onSpacePressed: button.clicked()
}
