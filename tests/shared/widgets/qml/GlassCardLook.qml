import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// Each shared piece beside the effect-drawn form it replaces, over the same content
// ("referenceN" and "cardN"), and the pieces that must draw without layers ("plain...").
Window {
    width: 700; height: 820; visible: true
    color: AppTheme.background

    component Opaque: Rectangle { anchors.fill: parent; color: "#445566" }

    // A card's former resting shadow: a drop-shadow layer over the content clipped to its shape.
    Item {
        objectName: "reference0"
        x: 40; y: 40; width: 220; height: 180
        layer.enabled: true
        layer.effect: DropShadow { verticalOffset: 3; radius: 8; samples: 17; color: Qt.rgba(0, 0, 0, 0.12); transparentBorder: true }
        SquircleShape { id: mask; anchors.fill: parent; radius: AppTheme.borderRadius; color: "black"; visible: false }
        Item {
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask { maskSource: mask }
            Opaque {}
        }
    }
    GlassCard { objectName: "card0"; x: 360; y: 40; width: 220; height: 180; restingShadow: true; clipChild: true; Opaque {} }

    // The artwork fallback's diagonal gradient, as the gradient effect drew it; compared where
    // nothing lies over it (the lower left).
    Item {
        objectName: "reference1"
        readonly property rect compared: Qt.rect(0, 70, 70, 60)
        x: 40; y: 300; width: 240; height: 130
        LinearGradient {
            anchors.fill: parent
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#1E1E1E" }
                GradientStop { position: 0.5; color: "#141414" }
                GradientStop { position: 1.0; color: "#101010" }
            }
        }
    }
    AppArtworkFallback { objectName: "card1"; x: 360; y: 300; width: 240; height: 130; icon: "movie" }

    // A poster frame's former mask: a drawn squircle with a multisampled layer of its own. Its
    // edge had four coverage steps; the shared mask image's is smooth, hence the allowance (its
    // worst pixels, 20 and 40 levels, lie on the corners' edge).
    Item {
        objectName: "reference2"
        readonly property int tolerance: 48
        x: 40; y: 570; width: 150; height: 220
        SquircleShape { id: posterMask; anchors.fill: parent; radius: AppTheme.borderRadius; color: "black"; visible: false }
        Item {
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask { maskSource: posterMask }
            Opaque {}
        }
    }
    MediaArtworkGlow { objectName: "card2"; x: 360; y: 570; width: 150; height: 220; Opaque {} }

    GlassCard { objectName: "plainCard"; x: 40; y: 460; width: 120; height: 80; restingShadow: true; Opaque {} }
    GlassIconButton { objectName: "plainButton"; x: 200; y: 470; icon: "favorite_border" }
}
