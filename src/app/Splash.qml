import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// Logo and progress ring while start-up restores the session.
Rectangle {
    id: splash

    objectName: "splash"
    color: AppTheme.background

    Column {
        anchors.centerIn: parent
        spacing: 28

        AppLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            logoHeight: 44
            variant: AppLogo.Variant.Full
            // The window opens without waiting for the drawing.
            asynchronous: true
        }

        BusyIndicator {
            objectName: "splashProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            running: splash.visible
            palette.dark: AppTheme.accent
            palette.text: AppTheme.accent
        }
    }
}
