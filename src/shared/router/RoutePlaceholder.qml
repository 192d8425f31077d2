import QtQuick
import Orvanel.Shared

// Stands in for a screen that is not built yet: it names the screen and the route it serves.
Rectangle {
    id: placeholder

    property string screen
    property string path
    property AppRouter router

    objectName: "routePlaceholder"
    color: AppTheme.background

    function announce() {
        if (visible && router)
            router.notePageShown(screen, path)
    }
    onVisibleChanged: announce()
    onScreenChanged: announce()
    Component.onCompleted: announce()

    Column {
        anchors.centerIn: parent
        spacing: 8

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.screen
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 26
            font.weight: Font.Medium
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.path
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }
}
