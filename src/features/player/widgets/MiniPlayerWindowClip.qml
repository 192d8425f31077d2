import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// In the mini player the stage is clipped to a rounded shape of radius 10; otherwise its
// content is drawn as it is.
Item {
    id: clipper

    property bool active: false
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
        layer.enabled: clipper.active
        layer.effect: OpacityMask {
            maskSource: shape
        }
    }

    // The mask must live in the scene to be drawn into its texture: a shape made only inside
    // the effect has no window, gives an empty mask, and the whole stage goes black.
    SquircleShape {
        id: shape
        anchors.fill: parent
        radius: 10
        color: "black"
        visible: false
        layer.enabled: clipper.active
    }
}
