import QtQuick
import Orvanel.Shared
import Orvanel.Features.Live

// One programme: label and times, the title, and the progress bar while it is on air.
Rectangle {
    id: block

    property string label
    property bool isNow: true
    property string title
    property string timeLabel
    property bool muted: false
    // 0..1, or below 0 for no bar.
    property real progress: -1

    radius: 10
    clip: true
    color: AppTheme.monoOverlay(muted ? 0.025 : isNow ? 0.07 : 0.045)
    border.color: AppTheme.monoOverlay(0.1)

    Column {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 4

        Row {
            width: parent.width
            spacing: 7
            Text {
                id: labelText
                text: block.label
                color: block.isNow ? AppTheme.text : AppTheme.textMuted
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Bold
            }
            Text {
                objectName: "liveBlockTime"
                width: parent.width - labelText.width - 7
                visible: block.timeLabel.length > 0
                text: block.timeLabel
                color: AppTheme.textDim
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            objectName: "liveBlockTitle"
            width: parent.width
            height: Math.max(0, parent.height - labelText.height - 4)
            text: block.title
            color: block.muted ? AppTheme.textDim : AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            lineHeight: 1.18
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 4
        }
    }

    Rectangle {
        objectName: "liveProgress"
        visible: block.progress >= 0
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        height: 2
        width: Math.max(0, Math.min(1, block.progress)) * block.width
        color: AppTheme.monoOverlay(0.62)
    }
}
