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

    // The mask lives in the scene beside the stage: one made only inside the effect has no
    // window and gives an empty mask, and the whole stage goes black.
    SquircleMask {
        id: shape
        anchors.fill: parent
        radius: 10
        visible: false
    }
}
