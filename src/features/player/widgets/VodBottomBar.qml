import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Player

// The bottom bar of a movie or an episode. Full chrome: the volume pill, the previous and next
// episode buttons, the transport row (skips, play/pause, timeline, time, episodes, full
// screen) and the picture-in-picture group. Compact chrome: one pill of the timeline, the time
// when there is room, and a few buttons.
Item {
    id: bar

    required property PlayerScreenModel model
    property bool chromeVisible: true
    property bool compact: false

    readonly property VodBottomBarState vodState: barState
    readonly property real inset: PlayerChromeLayout.horizontalInset(width, height)

    objectName: "vodBottomBar"
    height: compact ? 56 + 10 : 76

    VodBottomBarState {
        id: barState
        objectName: "vodBottomBarState"
        model: bar.model
    }

    // Full chrome.
    Row {
        visible: !bar.compact
        anchors.centerIn: parent
        spacing: 10
        height: 56

        VolumePillBar {
            engine: bar.model.engine
            chromeVisible: bar.chromeVisible
            setVolume: function (v) { bar.model.setVolume(v) }
        }

        BlurControlsContainer {
            visible: barState.showEpisodeNav
            height: 56
            chromeVisible: bar.chromeVisible

            Row {
                spacing: 10
                PlayerIconButton {
                    objectName: "previousEpisodeButton"
                    visible: barState.hasPreviousEpisode
                    icon: "skip_previous"
                    size: 20
                    action: function () { barState.navigateAdjacentEpisode(true) }
                    ToolTip.visible: hovered
                    ToolTip.delay: 450
                    ToolTip.text: qsTr("Previous episode")
                }
                PlayerIconButton {
                    objectName: "nextEpisodeButton"
                    visible: barState.hasNextEpisode
                    icon: "skip_next"
                    size: 20
                    action: function () { barState.navigateAdjacentEpisode(false) }
                    ToolTip.visible: hovered
                    ToolTip.delay: 450
                    ToolTip.text: qsTr("Next episode")
                }
            }
        }

        BlurControlsContainer {
            id: transport
            height: 56
            chromeVisible: bar.chromeVisible
            implicitWidth: Math.min(900, bar.width - 2 * bar.inset - 420)

            Row {
                id: transportRow
                width: transport.width - 2 * transport.spacing
                spacing: 12

                PlayerIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "rotate_left"
                    size: 20
                    action: function () { bar.model.skipBackward() }
                }
                PlayPauseControl {
                    anchors.verticalCenter: parent.verticalCenter
                    engine: bar.model.engine
                    hasPlayingOverride: bar.model.hasPlayingOverride
                    playingOverride: bar.model.playingOverride
                    action: function () { bar.model.togglePlayPause() }
                }
                PlayerIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "rotate_right"
                    size: 20
                    action: function () { bar.model.skipForward() }
                }
                VodTimeline {
                    anchors.verticalCenter: parent.verticalCenter
                    bar: barState
                    width: Math.max(60, transportRow.width - transportTail.width - 3 * 20 - 5 * transportRow.spacing)
                }
                Row {
                    id: transportTail
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    Text {
                        objectName: "vodTimeLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: barState.timeText
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 12
                    }
                    HdrBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        engine: bar.model.engine
                    }
                    PlayerIconButton {
                        objectName: "episodesButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: barState.showEpisodeTrayButton
                        icon: "video_library"
                        size: 20
                        action: function () { bar.model.setEpisodeTrayVisible(true) }
                        ToolTip.visible: hovered
                        ToolTip.delay: 450
                        ToolTip.text: qsTr("Episodes")
                    }
                    PlayerIconButton {
                        objectName: "fullscreenButton"
                        anchors.verticalCenter: parent.verticalCenter
                        icon: bar.model.isFullscreen ? "fullscreen_exit" : "fullscreen"
                        size: 20
                        action: function () { bar.model.toggleFullscreen() }
                    }
                }
            }
        }

        BlurControlsContainer {
            height: 56
            chromeVisible: bar.chromeVisible

            PlayerIconButton {
                objectName: "pictureInPictureButton"
                icon: "picture_in_picture_alt"
                size: 20
                action: function () { bar.model.togglePictureInPicture() }
            }
        }
    }

    // Compact chrome: skip and play/pause are in the centre transport.
    BlurControlsContainer {
        id: compactPill
        visible: bar.compact
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        height: 56
        radius: 28
        chromeVisible: bar.chromeVisible
        implicitWidth: bar.width - 2 * bar.inset

        readonly property real inner: width - 20
        readonly property int actionCount: 2 + (barState.showEpisodeTrayButton ? 1 : 0)
        readonly property bool showsTime: inner >= (actionCount >= 4 ? 330 : 286)

        Row {
            id: compactRow
            width: compactPill.inner
            spacing: 8

            VodTimeline {
                anchors.verticalCenter: parent.verticalCenter
                bar: barState
                width: Math.max(40, compactRow.width - compactTail.width - compactRow.spacing)
            }
            Row {
                id: compactTail
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0
                Text {
                    objectName: "vodCompactTimeLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: compactPill.showsTime
                    rightPadding: 6
                    text: barState.timeText
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 12
                }
                PlayerIconButton {
                    visible: barState.showEpisodeTrayButton
                    icon: "video_library"
                    size: 18
                    buttonSize: 36
                    action: function () { bar.model.setEpisodeTrayVisible(true) }
                }
                PlayerIconButton {
                    icon: bar.model.isFullscreen ? "fullscreen_exit" : "fullscreen"
                    size: 18
                    buttonSize: 36
                    action: function () { bar.model.toggleFullscreen() }
                }
            }
        }
    }
}
