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

    readonly property bool active: decision.active
    readonly property alias glowState: decision

    CardInteractionReader {
        id: reader
    }

    // Not named `state`: inside an item that name is the item's own state string, and a glow's
    // colour bound to it read undefined.
    MediaArtworkGlowState {
        id: decision
        imageUrl: glow.imageUrl
        isLiveLogo: glow.isLiveLogo
        fallbackName: glow.fallbackName
        active: reader.active
        shown: glow.visible
    }

    // One shared image per size (a drawn shape would hold a multisampled layer in every tile).
    Image {
        id: shape
        anchors.fill: parent
        visible: false
        source: width > 0 && height > 0
            ? "image://squircle/" + width + "/" + height + "/" + glow.borderRadius : ""
        sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio),
            Math.ceil(height * Screen.devicePixelRatio))
    }

    // Made only while the card is hovered: most tiles never glow.
    Loader {
        anchors.fill: parent
        active: decision.active
        sourceComponent: Item {
            RectangularGlow {
                anchors.fill: parent
                glowRadius: 26
                spread: 0.08
                cornerRadius: glow.borderRadius + glowRadius
                // Bound once made, so the glow fades in from clear as it did when only hidden.
                color: "transparent"
                Component.onCompleted: color = Qt.binding(() => decision.farShadowColor)
                Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
            }
            RectangularGlow {
                anchors.fill: parent
                glowRadius: 14
                spread: 0.05
                cornerRadius: glow.borderRadius + glowRadius
                // Bound once made, so the glow fades in from clear as it did when only hidden.
                color: "transparent"
                Component.onCompleted: color = Qt.binding(() => decision.nearShadowColor)
                Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
            }
        }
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
