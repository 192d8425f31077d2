import QtQuick
import QtQuick.Layouts
import Orvanel.Shared

// Date, rating and duration chips, then the genre line; nothing when all are empty.
ColumnLayout {
    id: metadata

    property string dateLabel
    property string ratingLabel
    property string duration
    property string genre
    readonly property bool hasChips: dateLabel.length > 0 || ratingLabel.length > 0 || duration.length > 0

    visible: hasChips || genre.length > 0
    spacing: hasChips && genre.length > 0 ? 10 : 0

    Flow {
        Layout.fillWidth: true
        visible: metadata.hasChips
        spacing: 10
        Repeater {
            model: [
                { icon: "calendar_today", text: metadata.dateLabel },
                { icon: "star", text: metadata.ratingLabel },
                { icon: "schedule", text: metadata.duration }
            ].filter(chip => chip.text.length > 0)
            Row {
                spacing: 5
                MaterialIcon { name: modelData.icon; size: 13; color: Qt.rgba(1, 1, 1, 0.8); anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: modelData.text
                    color: Qt.rgba(1, 1, 1, 0.86)
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 220 - 18)
                }
            }
        }
    }
    Text {
        Layout.fillWidth: true
        visible: metadata.genre.length > 0
        text: metadata.genre
        color: Qt.rgba(1, 1, 1, 0.72)
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
