import QtQuick
import QtQuick.Shapes

// A thin ring: filled to `value` (0..1), or spinning without a value while `value` is 0.
Item {
    id: ring

    property real value: 0
    property real stroke: 2.2
    property color color
    property color trackColor

    readonly property bool indeterminate: value <= 0

    Shape {
        anchors.fill: parent
        antialiasing: true
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            fillColor: "transparent"
            strokeColor: ring.trackColor
            strokeWidth: ring.stroke
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: (ring.width - ring.stroke) / 2; radiusY: radiusX
                startAngle: 0; sweepAngle: 360
            }
        }
    }
    Shape {
        id: arc
        anchors.fill: parent
        antialiasing: true
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            fillColor: "transparent"
            strokeColor: ring.color
            strokeWidth: ring.stroke
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: (ring.width - ring.stroke) / 2; radiusY: radiusX
                startAngle: -90
                sweepAngle: ring.indeterminate ? 90 : 360 * Math.min(1, ring.value)
            }
        }
        RotationAnimator on rotation {
            running: ring.indeterminate && ring.visible
            from: 0; to: 360; duration: 1000
            loops: Animation.Infinite
        }
        rotation: 0
    }
}
