import QtQuick
import Orvanel.Features.Player

// The video surface of one engine: the picture fitted inside the area on black, with the
// current subtitle line drawn by the application (libmpv never draws subtitles).
Rectangle {
    id: root

    // A new engine is a new surface: the player keys this item by its engine.
    property PlaybackEngine engine
    // Distance of the subtitle line from the bottom edge; the player lifts it over its bar.
    property real subtitleBottomMargin: 24
    Behavior on subtitleBottomMargin { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

    color: "black"

    PlaybackVideoItem {
        id: video
        anchors.fill: parent
        engine: root.engine
        smooth: false
    }

    Rectangle {
        id: subtitleBox
        objectName: "playerSubtitleBox"
        visible: subtitleText.text.length > 0
        color: "#AA000000"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.subtitleBottomMargin
        width: Math.min(subtitleText.implicitWidth, root.width - 32)
        height: subtitleText.implicitHeight

        Text {
            id: subtitleText
            anchors.fill: parent
            text: root.engine ? root.engine.subtitleText : ""
            color: "white"
            font.pixelSize: root.engine ? root.engine.subtitleFontSize : 32
            font.weight: 400
            font.letterSpacing: 0
            font.wordSpacing: 0
            lineHeight: 1.4
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
