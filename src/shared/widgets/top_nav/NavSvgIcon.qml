import QtQuick
import Qt5Compat.GraphicalEffects

// An SVG drawn at size × size with its colour replaced by `color`.
Item {
    id: icon

    property url source
    property color color
    property real size: 18

    width: size
    height: size
    Accessible.ignored: true

    Image {
        id: image
        anchors.fill: parent
        source: icon.source
        sourceSize: Qt.size(Math.ceil(icon.size * 2), Math.ceil(icon.size * 2))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }
    ColorOverlay {
        anchors.fill: parent
        source: image
        color: icon.color
    }
}
