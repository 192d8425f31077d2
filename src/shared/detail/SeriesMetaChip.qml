import QtQuick
import Orvanel.Shared

// One metadata chip of the series pane: an icon and a one-line label on a dark underlay.
Rectangle {
    id: chip

    property string icon
    property string text
    // 0: 0.48 x the window width within 96..220.
    property real maxWidth: 0
    property real windowWidth: 1280
    readonly property real widest: SeriesDetailLayout.chipMaxWidth(windowWidth, maxWidth)

    width: Math.min(widest, row.implicitWidth + 20)
    height: row.implicitHeight + 10
    radius: 8
    color: AppTheme.mediaUnderlay
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.16)

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        MaterialIcon {
            name: chip.icon
            size: 13
            color: Qt.rgba(1, 1, 1, 0.92)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: chip.text
            color: Qt.rgba(1, 1, 1, 0.92)
            font.pixelSize: 11
            font.weight: Font.Medium
            elide: Text.ElideRight
            width: Math.min(implicitWidth, chip.widest - 20 - 18)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
