import QtQuick
import Orvanel.Shared

// The application's one snack bar, over the routed pages: each message of AppSnackHost floats
// at the bottom of the window for a few seconds; a new one replaces the shown one.
Item {
    id: host

    property int durationMs: 4000
    readonly property string message: bar.text
    readonly property bool showing: bar.opacity > 0

    anchors.fill: parent

    Connections {
        target: AppSnackHost
        function onMessageRequested(text) {
            bar.text = text
            bar.opacity = 1
            hide.restart()
        }
    }

    Timer {
        id: hide
        interval: host.durationMs
        onTriggered: bar.opacity = 0
    }

    Rectangle {
        id: bar

        property string text

        objectName: "snackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(caption.implicitWidth + 40, host.width - 48)
        height: caption.implicitHeight + 24
        radius: 14
        opacity: 0
        visible: opacity > 0
        color: AppTheme.light ? "#1E1F22" : "#F1F2F4"
        Behavior on opacity { NumberAnimation { duration: 180 } }

        Text {
            id: caption
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width - 88)
            text: bar.text
            color: AppTheme.light ? "#F1F2F4" : "#1E1F22"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
}
