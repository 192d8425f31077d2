import QtQuick
import Orvanel.Shared

// The panel of a stream that does not open or has failed: icon, title, text and "Retry".
AppStatusMessage {
    objectName: "playbackIssuePanel"
    anchors.margins: 22
    maxWidth: 460
    onDark: true
    compact: false
    actionLabel: qsTr("Retry")
    actionIcon: "refresh"
}
