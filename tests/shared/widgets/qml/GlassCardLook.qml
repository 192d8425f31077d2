import QtQuick
import QtQuick.Shapes as Shapes
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// Each shared piece beside the effect-drawn form it replaces, over the same content
// ("referenceN" and "cardN"), and the pieces that must draw without layers ("plain...").
Window {
    width: 1180; height: 820; visible: true
    color: AppTheme.background

    component Opaque: Rectangle { anchors.fill: parent; color: "#445566" }
    // A busy backdrop for the blurs: hard colour edges and text.
    component Scenery: Rectangle {
        width: 240; height: 160
        color: "#203040"
        Rectangle { x: 20; y: 20; width: 80; height: 120; color: "#E04030" }
        Rectangle { x: 120; y: 50; width: 100; height: 30; color: "#30C070" }
        Rectangle { x: 0; y: 110; width: 240; height: 12; color: "#F0F0F0" }
        Text { x: 110; y: 90; text: "Frosted"; font.pixelSize: 22; color: "white" }
    }
    // The squircle as the drawn shape drew it: a path in a four-times multisampled layer.
    component DrawnSquircle: Shapes.Shape {
        id: drawn
        property real tl: 0
        property real tr: 0
        property real br: 0
        property real bl: 0
        property color fill: "transparent"
        property color stroke: "transparent"
        property real strokeWidth: 0
        antialiasing: true
        layer.enabled: true
        layer.samples: 4
        Shapes.ShapePath {
            id: path
            fillColor: drawn.fill
            strokeColor: drawn.strokeWidth > 0 ? drawn.stroke : "transparent"
            strokeWidth: drawn.strokeWidth > 0 ? drawn.strokeWidth : -1
            PathPolyline { path: AppTheme.squircleCornerPoints(drawn.width, drawn.height, drawn.tl, drawn.tr, drawn.br, drawn.bl) }
        }
    }

    // A card's former resting shadow: a drop-shadow layer over the content clipped to its shape
    // (drawn then in a multisampled layer; the edge allowance is the poster mask's, below).
    Item {
        objectName: "reference0"
        readonly property int tolerance: 48
        x: 40; y: 40; width: 220; height: 180
        layer.enabled: true
        layer.effect: DropShadow { verticalOffset: 3; radius: 8; samples: 17; color: Qt.rgba(0, 0, 0, 0.12); transparentBorder: true }
        DrawnSquircle { id: mask; anchors.fill: parent; readonly property real r: AppTheme.borderRadius; tl: r; tr: r; br: r; bl: r; fill: "black"; visible: false }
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
        DrawnSquircle { id: posterMask; anchors.fill: parent; readonly property real r: AppTheme.borderRadius; tl: r; tr: r; br: r; bl: r; fill: "black"; visible: false }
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

    // A capsule's fill and hairline, drawn as the multisampled shape drew them. The edges had
    // four coverage steps, the image's are smooth (as for the poster mask above).
    Item {
        objectName: "reference3"
        readonly property int tolerance: 48
        x: 640; y: 40; width: 220; height: 56
        Opaque {}
        DrawnSquircle {
            anchors.fill: parent
            tl: 28; tr: 28; br: 28; bl: 28
            fill: AppTheme.chromeSurface(0.72, 0.36)
            stroke: AppTheme.monoOverlay(0.12)
            strokeWidth: 1
        }
    }
    Item {
        objectName: "card3"
        x: 900; y: 40; width: 220; height: 56
        Opaque {}
        SquircleShape {
            anchors.fill: parent
            radius: 28
            color: AppTheme.chromeSurface(0.72, 0.36)
            borderColor: AppTheme.monoOverlay(0.12)
            borderWidth: 1
        }
    }

    // Corners of their own (a drawer's panel).
    Item {
        objectName: "reference4"
        readonly property int tolerance: 48
        x: 640; y: 130; width: 220; height: 90
        Opaque {}
        DrawnSquircle {
            anchors.fill: parent
            tl: 26; tr: 0; br: 0; bl: 26
            fill: "#C0101010"
            stroke: "#80FFFFFF"
            strokeWidth: 1
        }
    }
    Item {
        objectName: "card4"
        x: 900; y: 130; width: 220; height: 90
        Opaque {}
        SquircleShape {
            anchors.fill: parent
            topLeftRadius: 26; topRightRadius: 0; bottomRightRadius: 0; bottomLeftRadius: 26
            color: "#C0101010"
            borderColor: "#80FFFFFF"
            borderWidth: 1
        }
    }

    // A frosted panel's own blur (sigma 18) as the full-size Gaussian blur drew it, beside the
    // blur taken at a quarter of the size; compared inside the panel.
    Item {
        objectName: "reference5"
        readonly property int tolerance: 12
        readonly property rect compared: Qt.rect(0, 0, 240, 160)
        x: 640; y: 260; width: 240; height: 160
        Scenery { id: sceneryA }
        ShaderEffectSource {
            id: behindA
            anchors.fill: parent
            visible: false
            sourceItem: sceneryA
        }
        GaussianBlur {
            anchors.fill: parent
            source: behindA
            deviation: 18
            radius: 36
            samples: 73
        }
    }
    Item {
        objectName: "card5"
        x: 900; y: 260; width: 240; height: 160
        Scenery { id: sceneryB }
        TvAwareBackdropBlur {
            anchors.fill: parent
            sigma: 18
            backdrop: sceneryB
            effectsEnabled: true
        }
    }

    // A dropdown's diagonal gradient. The drawn shape left a gradient fill out altogether (Qt
    // 6.4's shape renderer drew none here), so the form compared with is the gradient clipped
    // by the drawn shape.
    Item {
        objectName: "reference6"
        readonly property int tolerance: 48
        x: 640; y: 460; width: 220; height: 90
        Opaque {}
        DrawnSquircle { id: gradientMask; anchors.fill: parent; tl: 16; tr: 16; br: 16; bl: 16; fill: "black"; visible: false }
        Item {
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask { maskSource: gradientMask }
            LinearGradient {
                anchors.fill: parent
                start: Qt.point(0, 0)
                end: Qt.point(220, 90)
                gradient: Gradient {
                    GradientStop { position: 0; color: "#E0FFFFFF" }
                    GradientStop { position: 1; color: "#20000000" }
                }
            }
        }
    }
    Item {
        objectName: "card6"
        x: 900; y: 460; width: 220; height: 90
        Opaque {}
        SquircleShape {
            anchors.fill: parent
            radius: 16
            gradient: Shapes.LinearGradient {
                x1: 0; y1: 0; x2: 220; y2: 90
                GradientStop { position: 0; color: "#E0FFFFFF" }
                GradientStop { position: 1; color: "#20000000" }
            }
        }
    }

    // The drawer's stronger blur (sigma 30, its old kernel cut at 48 px), taken at a sixth of the
    // size; its worst pixels (14 levels) lie by the red block's corner.
    Item {
        objectName: "reference7"
        readonly property int tolerance: 16
        readonly property rect compared: Qt.rect(0, 0, 240, 160)
        x: 640; y: 600; width: 240; height: 160
        Scenery { id: sceneryC }
        ShaderEffectSource {
            id: behindC
            anchors.fill: parent
            visible: false
            sourceItem: sceneryC
        }
        GaussianBlur {
            anchors.fill: parent
            source: behindC
            deviation: 30
            radius: 48
            samples: 97
        }
    }
    Item {
        objectName: "card7"
        x: 900; y: 600; width: 240; height: 160
        Scenery { id: sceneryD }
        TvAwareBackdropBlur {
            anchors.fill: parent
            sigma: 30
            backdrop: sceneryD
            effectsEnabled: true
        }
    }
}
