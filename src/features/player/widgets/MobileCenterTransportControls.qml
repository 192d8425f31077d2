import QtQuick
import Orvanel.Features.Player

// The compact chrome's centre row: skip back, play/pause and skip forward; live shows only
// play/pause. The screen model chooses the actions (the cast's while casting) and the
// playing override.
Row {
    id: controls

    required property PlayerScreenModel model

    objectName: "centerTransport"
    spacing: 22

    PlayerEngineWatch {
        id: watch
        engine: controls.model.engine
    }

    readonly property bool playing: model.hasPlayingOverride ? model.playingOverride : watch.playing

    MobileCenterTransportButton {
        objectName: "centerSkipBack"
        visible: !controls.model.isLive
        anchors.verticalCenter: parent.verticalCenter
        icon: "rotate_left"
        diameter: 54
        iconSize: 28
        action: function () { controls.model.skipBackward() }
    }
    MobileCenterTransportButton {
        objectName: "centerPlayPause"
        anchors.verticalCenter: parent.verticalCenter
        icon: controls.playing ? "pause" : "play_arrow"
        diameter: 72
        iconSize: 40
        primary: true
        action: function () { controls.model.togglePlayPause() }
    }
    MobileCenterTransportButton {
        objectName: "centerSkipForward"
        visible: !controls.model.isLive
        anchors.verticalCenter: parent.verticalCenter
        icon: "rotate_right"
        diameter: 54
        iconSize: 28
        action: function () { controls.model.skipForward() }
    }
}
