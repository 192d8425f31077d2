import QtQuick
import Orvanel.Features.Player

// Over the picture of an open stream: the patience panel, or the error panel with "Retry".
Item {
    id: overlay

    required property PlayerScreenModel model
    readonly property PlaybackIssueState issue: issueState

    objectName: "playbackIssueOverlay"
    visible: issueState.shown

    PlaybackIssueState {
        id: issueState
        objectName: "playbackIssueState"
        model: overlay.model
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
    }

    PlaybackIssuePanel {
        anchors.fill: parent
        icon: issueState.icon
        title: issueState.title
        message: issueState.message
        action: function () { issueState.retry() }
    }
}
