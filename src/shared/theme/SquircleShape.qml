import QtQuick
import QtQuick.Shapes
import Orvanel.Shared

// A rounded-superellipse shape filling its item: fill colour or gradient, optional border
// (the outline's side). Each corner takes `radius` unless given its own.
Shape {
    id: shape

    property real radius: AppTheme.borderRadius
    property real topLeftRadius: radius
    property real topRightRadius: radius
    property real bottomRightRadius: radius
    property real bottomLeftRadius: radius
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
            path: AppTheme.squircleCornerPoints(shape.width, shape.height, shape.topLeftRadius,
                shape.topRightRadius, shape.bottomRightRadius, shape.bottomLeftRadius)
        }
    }
}
