import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The shared look of the health and update pills: small without a subtitle, large (the full
// width limit) with one.
Item {
    id: bubble

    property string icon
    property color tint: AppTheme.accent
    property string title
    property string subtitle
    property real widthLimit: 300
    property var tapAction: null

    readonly property bool large: subtitle.length > 0
    readonly property real padLeft: large ? 14 : 12
    readonly property real padTop: large ? 10 : 8
    readonly property real padRight: large ? 16 : 15
    readonly property real iconSize: large ? 20 : 17
    readonly property real gap: large ? 10 : 8

    width: large ? widthLimit : Math.min(widthLimit, padLeft + iconSize + gap + Math.ceil(titleMetrics.advanceWidth) + padRight)
    height: Math.max(large ? 46 : 36, texts.implicitHeight + 2 * padTop)

    RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 12
        glowRadius: 11
        spread: 0
        cornerRadius: height / 2 + glowRadius
        color: AppTheme.shadow(0.24)
    }
    // The shell's shared blur of the pages, clipped to the stadium.
    Rectangle {
        id: blurMask
        anchors.fill: parent
        radius: height / 2
        visible: false
    }
    // Without the blur (effects off) an opaque base keeps the page from showing through.
    SquircleShape {
        anchors.fill: parent
        radius: height / 2
        visible: !bubbleBlur.blurs
        color: AppTheme.background
    }
    TvAwareBackdropBlur {
        id: bubbleBlur
        anchors.fill: parent
        layer.enabled: blurs
        layer.effect: OpacityMask {
            maskSource: blurMask
        }
    }
    SquircleShape {
        anchors.fill: parent
        radius: height / 2
        color: AppTheme.chromeSurface(0.82, 0.46)
        borderColor: Qt.rgba(bubble.tint.r, bubble.tint.g, bubble.tint.b, 0.32)
        borderWidth: 1
    }

    MaterialIcon {
        x: bubble.padLeft
        anchors.verticalCenter: parent.verticalCenter
        name: bubble.icon
        size: bubble.iconSize
        color: bubble.tint
    }

    TextMetrics {
        id: titleMetrics
        font: titleText.font
        text: bubble.title
    }

    Column {
        id: texts
        x: bubble.padLeft + bubble.iconSize + bubble.gap
        width: bubble.width - x - bubble.padRight
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            id: titleText
            width: parent.width
            text: bubble.title
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.weight: Font.DemiBold
            font.pixelSize: 12
            lineHeight: 1.15
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            visible: bubble.large
            width: parent.width
            text: bubble.subtitle
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.weight: Font.Medium
            font.pixelSize: 11
            lineHeight: 1.15
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
    }

    // Takes every click, with an action or without: none goes through to what lies below.
    MouseArea {
        readonly property bool actionable: typeof bubble.tapAction === "function"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        cursorShape: actionable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: (mouse) => {
            if (actionable && mouse.button === Qt.LeftButton)
                bubble.tapAction()
        }
    }
}
