import QtQuick
import Orvanel.Features.Player

// The volume pill: the mute button and the 96 px slider in a frosted container. Every change
// goes to the player notifier, which clamps, applies and remembers it.
BlurControlsContainer {
    id: pill

    property PlaybackEngine engine: null
    // function(volume): the player notifier's setVolume.
    property var setVolume: null

    objectName: "volumePill"
    height: 56
    spacing: 10

    PlayerEngineWatch {
        id: watch
        engine: pill.engine
    }

    VolumeControlState {
        id: volume
        objectName: "volumeControlState"
        reportedVolume: watch.volume
        onVolumeChangeRequested: v => {
            if (typeof pill.setVolume === "function")
                pill.setVolume(v)
        }
    }

    // Left to right whatever the language.
    Row {
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        spacing: 8

        PlayerIconButton {
            objectName: "volumeMuteButton"
            anchors.verticalCenter: parent.verticalCenter
            size: 23
            icon: volume.muted ? "volume_off" : "volume_up"
            svgAsset: volume.muted ? "assets/icons/player/player_volume_off.svg"
                                   : "assets/icons/player/player_volume.svg"
            action: function () { volume.toggleMute() }
        }

        Item {
            id: slider
            objectName: "volumeSlider"
            anchors.verticalCenter: parent.verticalCenter
            width: 96
            height: 28

            property bool hovered: sliderArea.containsMouse

            Rectangle {
                id: track
                anchors.centerIn: parent
                width: 96
                height: slider.hovered ? 15 : 8.2
                radius: height / 2
                color: Qt.rgba(1, 1, 1, slider.hovered ? 0.28 : 0.24)
                clip: true
                Behavior on height { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

                Rectangle {
                    width: track.width * volume.trackFraction
                    height: parent.height
                    radius: height / 2
                    color: "white"
                }
            }

            MouseArea {
                id: sliderArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                preventStealing: true
                property real pressX: 0
                property bool dragged: false
                onPressed: mouse => {
                    pressX = mouse.x
                    dragged = false
                    volume.sliderTapDown(mouse.x)
                }
                onPositionChanged: mouse => {
                    if (!pressed)
                        return
                    if (!dragged && Math.abs(mouse.x - pressX) >= 2) {
                        dragged = true
                        volume.sliderDragStart(mouse.x)
                    } else if (dragged) {
                        volume.sliderDragUpdate(mouse.x)
                    }
                }
                onReleased: if (dragged) { dragged = false; volume.sliderDragEnd() }
                onCanceled: if (dragged) { dragged = false; volume.sliderDragEnd() }
            }
        }
    }
}
