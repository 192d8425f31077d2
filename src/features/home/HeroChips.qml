import QtQuick
import Orvanel.Shared

// The pills above a slide's title: the status first (highlighted), then year, genre and time.
Flow {
    id: wrap

    property var chips: []

    spacing: 7

    Repeater {
        model: wrap.chips
        delegate: Rectangle {
            required property var modelData
            objectName: "homeHeroChip"
            readonly property string label: modelData.label
            width: text.implicitWidth + 20
            height: text.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(1, 1, 1, modelData.highlighted ? 0.18 : 0.09)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, modelData.highlighted ? 0.20 : 0.10)

            Text {
                id: text
                anchors.centerIn: parent
                text: modelData.label
                font.family: AppTheme.fontFamily
                font.pixelSize: 9
                font.weight: modelData.highlighted ? Font.ExtraBold : Font.DemiBold
                color: Qt.rgba(1, 1, 1, modelData.highlighted ? 0.94 : 0.72)
            }
        }
    }
}
