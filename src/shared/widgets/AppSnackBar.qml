import QtQuick
import Orvanel.Shared

// The application's one snack bar, over the routed pages: each message of AppSnackHost floats
// at the bottom of the window for a few seconds; a new one replaces the shown one. A message of
// the profile flows leaves when AppSnackHost says so (its time, its close control, its action).
Item {
    id: host

    property int durationMs: 4000
    readonly property string message: bar.text
    readonly property string actionLabel: bar.actionLabel
    readonly property bool showing: bar.opacity > 0

    anchors.fill: parent

    Connections {
        target: AppSnackHost
        function onMessageRequested(text) {
            bar.profileStyle = false
            bar.actionLabel = ""
            bar.text = text
            bar.opacity = 1
            hide.interval = host.durationMs
            hide.restart()
        }
        function onActionSnackRequested(text, actionLabel, durationMs, tone) {
            bar.profileStyle = true
            bar.tone = tone
            bar.actionLabel = actionLabel
            bar.text = text
            bar.opacity = 1
            hide.stop()
        }
        function onActionSnackDismissed() {
            if (bar.profileStyle)
                bar.opacity = 0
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
        property string actionLabel
        property bool profileStyle: false
        // "surface", "dark" or "alert" (AppSnackHost::Tone); the last two look the same in both
        // appearances.
        property string tone: "surface"
        readonly property bool fixedTone: profileStyle && tone !== "surface"
        // The profile flows' bar sits on the theme's surface: its text follows the theme.
        readonly property color textColor: fixedTone ? "white"
            : profileStyle ? AppTheme.text : (AppTheme.light ? "#F1F2F4" : "#1E1F22")

        objectName: "snackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(row.implicitWidth + 40, host.width - 48)
        height: row.implicitHeight + 24
        radius: 14
        opacity: 0
        visible: opacity > 0
        color: fixedTone ? (tone === "alert" ? Qt.rgba(0.957, 0.263, 0.212, 0.8) : "#323232")
            : profileStyle ? AppTheme.surface2 : (AppTheme.light ? "#1E1F22" : "#F1F2F4")
        Behavior on opacity { NumberAnimation { duration: 180 } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 20

            Text {
                id: caption
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, host.width - 88 - (action.visible ? action.width + row.spacing : 0)
                                - (close.visible ? close.width + row.spacing : 0))
                objectName: "snackText"
                text: bar.text
                color: bar.textColor
                font.family: AppTheme.fontFamily
                font.pixelSize: bar.profileStyle ? 14 : 13
                wrapMode: Text.Wrap
            }

            Text {
                id: action
                objectName: "snackAction"
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.actionLabel.length > 0
                text: bar.actionLabel
                color: bar.fixedTone ? "white" : AppTheme.accent
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold

                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    cursorShape: Qt.PointingHandCursor
                    onClicked: AppSnackHost.runAction()
                }
            }

            MaterialIcon {
                id: close
                objectName: "snackClose"
                anchors.verticalCenter: parent.verticalCenter
                // A short notice leaves by itself; one with an action waits to be closed.
                visible: bar.profileStyle && (!bar.fixedTone || bar.actionLabel.length > 0)
                name: "close"
                size: 18
                color: bar.textColor

                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    cursorShape: Qt.PointingHandCursor
                    onClicked: AppSnackHost.dismiss()
                }
            }
        }
    }
}
