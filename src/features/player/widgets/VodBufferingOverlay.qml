import QtQuick
import Orvanel.Features.Player

// Over an on-demand picture while playback waits: black until the first picture of a new
// stream (at most 12 s), else the last picture dimmed, with a spinner. It never takes the
// pointer.
Rectangle {
    id: overlay

    required property PlayerScreenModel model

    readonly property bool shown: buffering.shown
    // Off while a panel's text takes the centre.
    property bool ringShown: true

    objectName: "vodBufferingOverlay"
    enabled: false
    color: buffering.opaque ? "black" : Qt.rgba(0, 0, 0, 0.42)

    VodBufferingState {
        id: buffering
        model: overlay.model
    }

    PlayerProgressRing {
        objectName: "vodBufferingRing"
        anchors.centerIn: parent
        diameter: 44
        visible: overlay.ringShown
    }
}
