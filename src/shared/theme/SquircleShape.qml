import QtQuick
import QtQuick.Shapes
import Orvanel.Shared

// A rounded-superellipse shape filling its item: fill colour or gradient, optional border.
// The shadows of a decoration are the caller's (a DropShadow over this shape).
Shape {
    id: shape

    property real radius: AppTheme.borderRadius
    property color color: "transparent"
    property alias gradient: path.fillGradient
    property color borderColor: "transparent"
    property real borderWidth: 0

    antialiasing: true
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        id: path
        fillColor: shape.color
        strokeColor: shape.borderWidth > 0 ? shape.borderColor : "transparent"
        strokeWidth: shape.borderWidth > 0 ? shape.borderWidth : -1
        PathPolyline {
            path: AppTheme.squirclePoints(shape.width, shape.height, shape.radius)
        }
    }
}
