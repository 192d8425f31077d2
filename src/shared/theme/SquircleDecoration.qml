import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// A squircle decoration: the shape with per-corner radii, fill colour or gradient and border,
// over its shadows. Each shadow is a map {color, offsetX, offsetY, blurRadius, spreadRadius}
// in the usual box-shadow sense; the first one is drawn lowest.
Item {
    id: decoration

    property real radius: AppTheme.borderRadius
    property real topLeftRadius: radius
    property real topRightRadius: radius
    property real bottomRightRadius: radius
    property real bottomLeftRadius: radius
    property color color: "transparent"
    property Gradient gradient: null
    property color borderColor: "transparent"
    property real borderWidth: 0
    property var shadows: []

    Repeater {
        model: decoration.shadows

        delegate: Item {
            required property var modelData
            readonly property real spread: modelData.spreadRadius || 0
            readonly property real blur: modelData.blurRadius || 0

            x: (modelData.offsetX || 0) - spread
            y: (modelData.offsetY || 0) - spread
            width: decoration.width + 2 * spread
            height: decoration.height + 2 * spread

            SquircleShape {
                id: caster
                anchors.fill: parent
                topLeftRadius: decoration.topLeftRadius + parent.spread
                topRightRadius: decoration.topRightRadius + parent.spread
                bottomRightRadius: decoration.bottomRightRadius + parent.spread
                bottomLeftRadius: decoration.bottomLeftRadius + parent.spread
                color: parent.modelData.color
                visible: parent.blur <= 0
            }
            // Only the blurred shape is drawn, spilling past its box as a box shadow does.
            FastBlur {
                anchors.fill: caster
                source: caster
                radius: parent.blur
                transparentBorder: true
                visible: parent.blur > 0
            }
        }
    }

    SquircleShape {
        anchors.fill: parent
        topLeftRadius: decoration.topLeftRadius
        topRightRadius: decoration.topRightRadius
        bottomRightRadius: decoration.bottomRightRadius
        bottomLeftRadius: decoration.bottomLeftRadius
        color: decoration.color
        gradient: decoration.gradient
        borderColor: decoration.borderColor
        borderWidth: decoration.borderWidth
    }
}
