import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// Clips artwork to a rounded superellipse through a live layer, so an image that arrives later
// is drawn too. It takes no input: interactive items go above it.
Item {
    id: clip

    property real radius: 16
    default property alias content: clipped.data

    SquircleMask {
        id: shape
        anchors.fill: parent
        radius: clip.radius
        visible: false
    }

    Item {
        id: clipped
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: shape
        }
    }
}
