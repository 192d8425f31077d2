import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The bottom layer: a progress ring while the stream opens, the failure panel with Retry
// after a failed open, the casting notice while a cast plays, else the engine's picture.
Rectangle {
    id: layer

    required property PlayerScreenModel model
    readonly property bool opening: !model.hasPlayerState && model.errorText.length === 0
    readonly property bool failed: !model.hasPlayerState && model.errorText.length > 0

    objectName: "playerVideoLayer"
    color: "black"

    PlayerProgressRing {
        objectName: "playerProgressRing"
        anchors.centerIn: parent
        visible: layer.opening
    }

    AppStatusMessage {
        objectName: "playerFailurePanel"
        anchors.centerIn: parent
        width: Math.min(440, layer.width - 48)
        visible: layer.failed
        icon: "error_outline"
        title: qsTr("Playback could not start")
        message: layer.model.errorText
        actionLabel: qsTr("Retry")
        action: function () { layer.model.retry() }
    }

    Loader {
        anchors.fill: parent
        active: layer.model.hasPlayerState && layer.model.casting
        sourceComponent: CastingPlaybackLayer {
            model: layer.model
        }
    }

    // One surface per engine: a new engine gets a new surface.
    Repeater {
        model: layer.model.hasPlayerState && !layer.model.casting && layer.model.engine ? [layer.model.engine] : []
        delegate: PlaybackSurface {
            required property var modelData
            objectName: "playerSurface"
            width: layer.width
            height: layer.height
            engine: modelData
            enabled: !layer.model.controlsVisible
        }
    }
}
