import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The pills above a slide's title: the status first (highlighted), then year, genre and time,
// each frosted over the slide's artwork.
Flow {
    id: wrap

    property var chips: []
    // What the pills blur: the slide's artwork layer (it does not contain them).
    property Item backdrop: null
    // Changes whenever the slide moves or scales the row over its artwork.
    property var placement

    spacing: 7

    Repeater {
        model: wrap.chips
        delegate: Item {
            id: pill
            required property var modelData
            objectName: "homeHeroChip"
            readonly property string label: modelData.label
            readonly property bool frosted: frost.blurs
            width: text.implicitWidth + 20
            height: text.implicitHeight + 10

            Rectangle {
                id: pillShape
                anchors.fill: parent
                radius: height / 2
                visible: false
            }
            // The blur is clipped round to the pill.
            Item {
                anchors.fill: parent
                visible: frost.blurs
                layer.enabled: frost.blurs
                layer.effect: OpacityMask {
                    maskSource: pillShape
                }
                TvAwareBackdropBlur {
                    id: frost
                    anchors.fill: parent
                    sigma: 14
                    backdrop: wrap.backdrop
                    placement: [wrap.placement, pill.x, pill.y]
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Qt.rgba(1, 1, 1, pill.modelData.highlighted ? 0.18 : 0.09)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, pill.modelData.highlighted ? 0.20 : 0.10)
            }
            Text {
                id: text
                anchors.centerIn: parent
                text: pill.modelData.label
                font.family: AppTheme.fontFamily
                font.pixelSize: 9
                font.weight: pill.modelData.highlighted ? Font.ExtraBold : Font.DemiBold
                color: Qt.rgba(1, 1, 1, pill.modelData.highlighted ? 0.94 : 0.72)
            }
        }
    }
}
