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
            maskSource: SquircleShape {
                width: clipper.width
                height: clipper.height
                radius: 10
                color: "black"
            }
        }
    }
}
