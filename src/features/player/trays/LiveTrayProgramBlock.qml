import QtQuick
import Orvanel.Shared

// One programme of a guide row: the label and its time, the title, and how far it has run.
Rectangle {
    id: block

    property string label
    property bool highlighted: false
    property string title
    property string timeText
    property bool muted: false
    // 0..1, or below 0 for no bar.
    property real progress: -1

    radius: 8
    clip: true
    color: Qt.rgba(1, 1, 1, highlighted ? 0.10 : 0.06)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 4

        Row {
            width: parent.width
            spacing: 6
            Text {
                id: labelText
                text: block.label
                color: block.highlighted ? "white" : Qt.rgba(1, 1, 1, 0.6)
                font.family: AppTheme.fontFamily
                font.pixelSize: 9
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "trayBlockTime"
                width: Math.max(0, parent.width - labelText.width - 6)
                visible: block.timeText.length > 0
                text: block.timeText
                color: "#9E9E9E"
                font.family: AppTheme.fontFamily
                font.pixelSize: 9
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            objectName: "trayBlockTitle"
            width: parent.width
            text: block.title
            color: block.muted ? Qt.rgba(1, 1, 1, 0.55) : "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Rectangle {
        objectName: "trayBlockProgress"
        visible: block.progress >= 0
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        height: 2
        width: Math.max(0, Math.min(1, block.progress)) * block.width
        color: Qt.rgba(1, 1, 1, 0.62)
    }
}
