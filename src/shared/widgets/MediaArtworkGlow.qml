import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The frame around a poster or channel logo that, while its card is hovered, glows in the
// artwork's own colour (two soft shadows). The decisions live in MediaArtworkGlowState.
Item {
    id: glow

    property string imageUrl
    property real borderRadius: AppTheme.borderRadius
    property bool isLiveLogo: false
    property string fallbackName
    default property alias content: clipped.data

    readonly property bool active: state.active
    readonly property alias glowState: state

    CardInteractionReader {
        id: reader
    }

    MediaArtworkGlowState {
        id: state
        imageUrl: glow.imageUrl
        isLiveLogo: glow.isLiveLogo
        fallbackName: glow.fallbackName
        active: reader.active
        shown: glow.visible
    }

    SquircleShape {
        id: shape
        anchors.fill: parent
        radius: glow.borderRadius
        color: "black"
        visible: false
    }

    RectangularGlow {
        anchors.fill: parent
        visible: state.active
        glowRadius: 26
        spread: 0.08
        cornerRadius: glow.borderRadius + glowRadius
        color: state.farShadowColor
        Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
    }
    RectangularGlow {
        anchors.fill: parent
        visible: state.active
        glowRadius: 14
        spread: 0.05
        cornerRadius: glow.borderRadius + glowRadius
        color: state.nearShadowColor
        Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
    }

    // Its own layer: the glow repaints apart from its surroundings.
    Item {
        id: clipped
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: shape
        }
    }
}
