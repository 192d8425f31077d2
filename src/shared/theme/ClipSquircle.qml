import QtQuick
import Qt5Compat.GraphicalEffects

// Clips its content to a rounded superellipse of `radius`.
Item {
    id: clip

    property real radius: 22
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
        visible: false
    }

    SquircleMask {
        id: mask
        anchors.fill: parent
        radius: clip.radius
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: holder
        maskSource: mask
    }
}
