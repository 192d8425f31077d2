import QtQuick
import QtQuick.Controls

// Logo and progress ring while start-up restores the session.
Item {
    id: splash

    Column {
        anchors.centerIn: parent
        spacing: 32

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/qt/qml/OrvanelTV/assets/branding/orvanel-tv.svg"
            sourceSize.width: 360
            fillMode: Image.PreserveAspectFit
        }

        BusyIndicator {
            objectName: "splashProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
        }
    }
}
