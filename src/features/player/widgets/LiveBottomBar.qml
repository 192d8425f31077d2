import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The bottom bar of a live channel. Full chrome: the volume pill, the transport row
// (play/pause, LIVE, the channel tray, full screen) and the picture-in-picture group. Compact
// chrome: one pill of LIVE and small buttons (play/pause is in the centre transport).
Item {
    id: bar

    required property PlayerScreenModel model
    property bool chromeVisible: true
    property bool compact: false
    readonly property real inset: PlayerChromeLayout.horizontalInset(width, height)

    objectName: "liveBottomBar"
    height: compact ? 56 + 10 : 76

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
            id: transport
            height: 56
            chromeVisible: bar.chromeVisible
            implicitWidth: Math.min(900, bar.width - 2 * bar.inset - 360)

            Row {
                id: liveRow
                width: transport.width - 2 * transport.spacing
                spacing: 14

                PlayPauseControl {
                    id: livePlayPause
                    anchors.verticalCenter: parent.verticalCenter
                    engine: bar.model.engine
                    hasPlayingOverride: bar.model.casting
                    playingOverride: bar.model.playingOverride
                    action: function () { bar.model.togglePlayPause() }
                }
                LiveSyncButton {
                    id: liveSync
                    anchors.verticalCenter: parent.verticalCenter
                    model: bar.model
                }
                HdrBadge {
                    id: liveHdr
                    anchors.verticalCenter: parent.verticalCenter
                    engine: bar.model.engine
                }
                // Pushes the buttons below to the end of the row.
                Item {
                    width: Math.max(0, liveRow.width - livePlayPause.width - liveSync.width - liveHdr.width
                                    - liveEnd.width - 4 * liveRow.spacing)
                    height: 1
                }
                Row {
                    id: liveEnd
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 14
                    PlayerIconButton {
                        objectName: "channelTrayButton"
                        icon: "calendar_view_week"
                        size: 20
                        action: function () { bar.model.setChannelTrayVisible(true) }
                    }
                    PlayerIconButton {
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
                icon: "picture_in_picture_alt"
                size: 20
                action: function () { bar.model.togglePictureInPicture() }
            }
        }
    }

    BlurControlsContainer {
        visible: bar.compact
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        height: 56
        radius: 28
        chromeVisible: bar.chromeVisible

        Row {
            spacing: bar.width >= 380 ? 8 : 6
            Item {
                width: 40
                height: 40
                LiveSyncButton {
                    anchors.centerIn: parent
                    model: bar.model
                }
            }
            HdrBadge {
                anchors.verticalCenter: parent.verticalCenter
                engine: bar.model.engine
            }
            PlayerIconButton {
                icon: "calendar_view_week"
                size: 20
                buttonSize: 40
                action: function () { bar.model.setChannelTrayVisible(true) }
            }
            PlayerIconButton {
                icon: bar.model.isFullscreen ? "fullscreen_exit" : "fullscreen"
                size: 20
                buttonSize: 40
                action: function () { bar.model.toggleFullscreen() }
            }
        }
    }
}
