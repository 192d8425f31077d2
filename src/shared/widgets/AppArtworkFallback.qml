import QtQuick
import Orvanel.Shared

// The dark placeholder where a poster, cover or logo is missing or failed to load; the same in
// both appearances. In a box too small for it, the disc and caption scale down together.
Item {
    id: fallback

    property string icon: "movie"
    property string label
    property bool showLabel: false
    property real iconSize: 28

    readonly property bool labelShown: showLabel && label.trim().length > 0

    clip: true

    // Corner to corner: a plain gradient turned along the diagonal and cut by the box (an effect
    // item would cost every tile that may show this a shader).
    Rectangle {
        readonly property real diagonal: Math.sqrt(fallback.width * fallback.width + fallback.height * fallback.height)
        anchors.centerIn: parent
        // A pixel over at each end, so no corner of the box is left uncovered.
        width: diagonal > 0 ? 2 * fallback.width * fallback.height / diagonal + 2 : 0
        height: diagonal + 2
        rotation: -Math.atan2(fallback.width, fallback.height) * 180 / Math.PI
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1E1E1E" }
            GradientStop { position: 0.5; color: "#141414" }
            GradientStop { position: 1.0; color: "#101010" }
        }
    }

    // Decorative disc: its top edge 32 px above the box, its right edge 28 px beyond it.
    Rectangle {
        width: 96
        height: 96
        radius: 48
        x: fallback.width + 28 - width
        y: -32
        color: Qt.rgba(1, 1, 1, 0.035)
    }

    Item {
        anchors.centerIn: parent
        width: content.width
        height: content.height
        scale: Math.min(1, fallback.width > 0 ? fallback.width / Math.max(1, content.width) : 1,
                        fallback.height > 0 ? fallback.height / Math.max(1, content.height) : 1)

        // The caption's one-line width, read apart from the wrapped text so the column's width
        // does not feed back into itself.
        TextMetrics {
            id: captionMetrics
            font: caption.font
            text: fallback.label
        }

        Column {
            id: content
            width: Math.max(disc.width, fallback.labelShown ? Math.min(Math.ceil(captionMetrics.advanceWidth) + 24, Math.max(fallback.width, disc.width)) : 0)
            spacing: 10

            Rectangle {
                id: disc
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22 + fallback.iconSize
                height: width
                radius: width / 2
                color: AppTheme.mediaOverlay(0.065)
                border.width: 1
                border.color: AppTheme.mediaOverlay(0.1)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: fallback.icon
                    size: fallback.iconSize
                    color: "#606060"
                }
            }
            Text {
                id: caption
                visible: fallback.labelShown
                x: 12
                width: parent.width - 24
                text: fallback.label
                color: "#A0A0A0"
                font.family: AppTheme.fontFamily
                font.weight: Font.Medium
                font.pixelSize: 11
                lineHeight: 1.25
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
