import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// A rounded-superellipse shape filling its item: fill colour or gradient, optional border (the
// outline's stroke, half inside). Each corner takes `radius` unless given its own. The shape is a
// shared antialiased mask image tinted in one pass: no layer and no multisampling of its own,
// which in software rendering cost a 4x buffer per shape.
Item {
    id: shape

    property real radius: AppTheme.borderRadius
    property real topLeftRadius: radius
    property real topRightRadius: radius
    property real bottomRightRadius: radius
    property real bottomLeftRadius: radius
    property color color: "transparent"
    // A linear gradient (QtQuick.Shapes' LinearGradient, from x1,y1 to x2,y2) instead of `color`.
    property Gradient gradient: null
    property color borderColor: "transparent"
    property real borderWidth: 0

    Gradient {
        id: solidFill
        GradientStop { position: 0; color: shape.color }
        GradientStop { position: 1; color: shape.color }
    }
    Gradient {
        id: solidBorder
        GradientStop { position: 0; color: shape.borderColor }
        GradientStop { position: 1; color: shape.borderColor }
    }

    SquircleMask {
        id: fillMask
        anchors.fill: parent
        visible: false
        topLeftRadius: shape.topLeftRadius
        topRightRadius: shape.topRightRadius
        bottomRightRadius: shape.bottomRightRadius
        bottomLeftRadius: shape.bottomLeftRadius
        radius: shape.radius
    }

    Loader {
        anchors.fill: parent
        active: shape.gradient !== null || shape.color.a > 0
        sourceComponent: LinearGradient {
            source: fillMask
            gradient: shape.gradient !== null ? shape.gradient : solidFill
            start: shape.gradient !== null && shape.gradient.x1 !== undefined
                ? Qt.point(shape.gradient.x1, shape.gradient.y1) : Qt.point(0, 0)
            end: shape.gradient !== null && shape.gradient.x2 !== undefined
                ? Qt.point(shape.gradient.x2, shape.gradient.y2) : Qt.point(0, height)
        }
    }

    Loader {
        anchors.fill: parent
        active: shape.borderWidth > 0 && shape.borderColor.a > 0
        sourceComponent: Item {
            SquircleMask {
                id: ringMask
                anchors.fill: parent
                visible: false
                radius: shape.radius
                topLeftRadius: shape.topLeftRadius
                topRightRadius: shape.topRightRadius
                bottomRightRadius: shape.bottomRightRadius
                bottomLeftRadius: shape.bottomLeftRadius
                ring: shape.borderWidth
            }
            LinearGradient {
                anchors.fill: parent
                source: ringMask
                gradient: solidBorder
            }
        }
    }
}
