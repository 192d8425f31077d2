import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The bottom layer: a progress ring while the stream opens, the failure panel with Retry
// after a failed open, the casting notice while a cast plays, else the engine's picture with
// the on-demand wait cover and the playback issue overlay above it.
Rectangle {
    id: videoLayer

    required property PlayerScreenModel model
    readonly property bool opening: !model.hasPlayerState && model.errorText.length === 0
    readonly property bool failed: !model.hasPlayerState && model.errorText.length > 0
    readonly property bool chromeShown: model.controlsVisible
    // The issue panel's Retry takes the taps of the centre.
    readonly property bool issueShown: issueOverlay.visible && issueOverlay.enabled

    objectName: "playerVideoLayer"
    color: "black"

    PlayerProgressRing {
        objectName: "playerProgressRing"
        anchors.centerIn: parent
        visible: videoLayer.opening
    }

    PlaybackIssuePanel {
        objectName: "playerFailurePanel"
        anchors.fill: parent
        visible: videoLayer.failed
        icon: "error_outline"
        title: qsTr("Playback could not start")
        message: videoLayer.model.errorText
        action: function () { videoLayer.model.retry() }
    }

    Loader {
        anchors.fill: parent
        active: videoLayer.model.hasPlayerState && videoLayer.model.casting
        sourceComponent: CastingPlaybackLayer {
            model: videoLayer.model
        }
    }

    // One surface per engine: a new engine gets a new surface. A cast only hides it: a surface
    // made again for a paused or ended engine would stay black until the next frame.
    Repeater {
        model: videoLayer.model.hasPlayerState && videoLayer.model.engine ? [videoLayer.model.engine] : []
        delegate: PlaybackSurface {
            required property var modelData
            objectName: "playerSurface"
            visible: !videoLayer.model.casting
            width: videoLayer.width
            height: videoLayer.height
            engine: modelData
            enabled: !videoLayer.chromeShown
            subtitleBottomMargin: PlayerChromeLayout.subtitleBottomMargin(width, height, videoLayer.chromeShown)
        }
    }

    VodBufferingOverlay {
        anchors.fill: parent
        model: videoLayer.model
        visible: shown && videoLayer.model.hasPlayerState && !videoLayer.model.casting && !videoLayer.model.isLive
        // The issue panel's title and message sit where the ring turns.
        ringShown: !issueOverlay.issue.shown
    }

    PlaybackIssueOverlay {
        id: issueOverlay
        anchors.fill: parent
        model: videoLayer.model
        enabled: videoLayer.model.hasPlayerState && !videoLayer.model.casting
        opacity: enabled ? 1 : 0
    }
}
