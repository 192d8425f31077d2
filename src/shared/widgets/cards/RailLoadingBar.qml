import QtQuick
import Orvanel.Shared

// The pulsing placeholder of a rail whose titles are loading; static at mid brightness when
// visual effects are off. Pulses only while shown: a running animation makes the window render
// every frame, even for a hidden item.
Item {
    id: bar

    property real t: VisualEffects.enabled ? pulse.eased : 0.5
    readonly property bool animating: pulse.running

    implicitWidth: 168 + 56
    implicitHeight: 18

    QtObject {
        id: pulse
        property real value: 0
        readonly property real eased: value < 0.5 ? 2 * value * value : 1 - Math.pow(-2 * value + 2, 2) / 2
        property bool running: anim.running
    }

    SequentialAnimation {
        id: anim
        running: VisualEffects.enabled && bar.visible
        loops: Animation.Infinite
        NumberAnimation { target: pulse; property: "value"; from: 0; to: 1; duration: 900 }
        NumberAnimation { target: pulse; property: "value"; from: 1; to: 0; duration: 900 }
    }

    Rectangle {
        x: 28
        width: 168
        height: 18
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.04 + 0.08 * bar.t)
    }
}
