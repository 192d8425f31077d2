import QtQuick
import QtQuick.Controls
import Orvanel.Features.Player

// "LIVE": red at the live edge, grey behind it; a tap on the grey pill returns to the edge.
Rectangle {
    id: pill

    required property PlayerScreenModel model
    readonly property LiveSyncState liveState: syncState

    objectName: "liveSyncButton"
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 24
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: syncState.atLiveEdge ? Qt.rgba(1, 0.35, 0.35, 0.22) : Qt.rgba(1, 1, 1, 0.08)
    Behavior on color { ColorAnimation { duration: 180 } }

    LiveSyncState {
        id: syncState
        objectName: "liveSyncState"
        model: pill.model
    }

    Text {
        id: label
        objectName: "liveSyncLabel"
        anchors.centerIn: parent
        text: "LIVE"
        color: syncState.atLiveEdge ? "#ff4d4d" : Qt.rgba(1, 1, 1, 0.45)
        Behavior on color { ColorAnimation { duration: 180 } }
        font.pixelSize: 12
        font.weight: Font.Bold
        font.letterSpacing: 0.8
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: syncState.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: syncState.tap()
    }

    ToolTip.visible: area.containsMouse
    ToolTip.delay: 450
    ToolTip.text: syncState.tappable ? qsTr("Return to live") : qsTr("Live")
}
