import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Player

// The amber "HDR" pill, shown while the engine reports an HDR video. A new engine is followed
// from its own current value, so a replaced engine shows nothing until it reports HDR.
Row {
    id: badge

    property PlaybackEngine engine: null
    property real leadingGap: 0

    objectName: "hdrBadge"
    visible: watch.hdr
    spacing: 0

    PlayerEngineWatch {
        id: watch
        engine: badge.engine
    }

    Item {
        visible: badge.leadingGap > 0
        width: badge.leadingGap
        height: 1
    }

    Rectangle {
        id: pill
        width: label.implicitWidth + 12
        height: 20
        radius: 6
        color: Qt.rgba(1, 0.72, 0.15, 0.22)
        border.width: 1
        border.color: Qt.rgba(1, 0.76, 0.25, 0.85)

        Text {
            id: label
            anchors.centerIn: parent
            text: qsTr("HDR")
            color: "#FFC94D"
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 0.6
        }

        HoverHandler { id: pillHover }
        ToolTip.visible: pillHover.hovered
        ToolTip.delay: 450
        ToolTip.text: qsTr("HDR")
    }
}
