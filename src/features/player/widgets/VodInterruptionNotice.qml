import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// "Connection lost": shown once an interruption has lasted 30 s, until the viewer closes it or
// a new interruption begins.
Item {
    id: notice

    required property PlayerScreenModel model
    readonly property real inset: PlayerChromeLayout.horizontalInset(width, height)

    objectName: "vodInterruptionNotice"
    visible: !model.isLive && watch.noticeShown

    VodBufferingState {
        id: watch
        model: notice.model
    }

    AppStatusMessage {
        objectName: "vodInterruptionCard"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 88
        width: Math.min(380, parent.width - 2 * notice.inset)
        height: implicitHeight
        onDark: true
        compact: true
        maxWidth: 380
        icon: "wifi_off"
        title: qsTr("Connection lost")
        message: qsTr("Playback is paused where you left it. It resumes on its own as soon as the connection is back.")
        actionLabel: qsTr("Close")
        actionIcon: "close"
        action: function () { watch.dismissNotice() }
    }
}
