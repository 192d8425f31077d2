import QtQuick
import QtQuick.Window
import Orvanel.Shared
import Orvanel.Features.Session
import Orvanel.Features.Profiles
import Orvanel.Features.Player

// The surfaces whose texts were drawn white: side by side in one window, in whatever
// appearance the test has set, with the player's failure panel on its black layer, and a
// player bar over a strip of "video" of the colour the test sets.
Window {
    id: window
    property color videoColor: "white"

    width: 1280
    height: 760
    visible: true
    color: AppTheme.background

    Row {
        anchors.fill: parent

        SessionPreparingScreen {
            width: 420
            height: parent.height
            services: null
        }

        Item {
            width: 440
            height: parent.height

            ProfileManagementCard {
                x: 10
                y: 40
                width: 420
                height: 200
                profileId: "p1"
                name: "Demo"
                accentColor: "#4F8EF7"
                emoji: ""
                active: false
                chips: ["noPlaylist"]
            }

            // A channel tile's heart on the page's surface.
            Rectangle {
                x: 10
                y: 260
                width: 120
                height: 90
                color: AppTheme.surface
                GlassIconButton {
                    objectName: "tileHeart"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 2
                    size: 30
                    iconSize: 16
                    icon: "favorite_border"
                }
            }

            // A text under an open drop-down menu.
            Text {
                objectName: "underTheMenu"
                x: 150
                y: 520
                text: "Hidden under the menu"
                color: AppTheme.text
                font.pixelSize: 15
            }
            // A player bar over the video: a control at rest and the time text.
            Item {
                x: 0
                y: 600
                width: 440
                height: 150
                readonly property Item frostedBackdrop: videoBlur

                Rectangle {
                    id: video
                    anchors.fill: parent
                    color: window.videoColor
                }
                SharedBackdropBlur {
                    id: videoBlur
                    backdrop: video
                    sigma: 24
                }
                BlurControlsContainer {
                    x: 20
                    y: 47
                    height: 56
                    Row {
                        spacing: 10
                        PlayerIconButton {
                            objectName: "barIcon"
                            icon: "cast"
                            size: 20
                            action: function () { }
                        }
                        Text {
                            objectName: "barTime"
                            text: "12:34 / 56:07"
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.pixelSize: 13
                        }
                    }
                }
            }

            GlassDropdown {
                x: 10
                y: 380
                width: 420
                buttonObjectName: "menuDropdown"
                value: "a"
                changeAction: function (v) { }
                options: [
                    GlassDropdownOption { value: "a"; label: "One" },
                    GlassDropdownOption { value: "b"; label: "Two" },
                    GlassDropdownOption { value: "c"; label: "Three" }
                ]
            }
        }

        Rectangle {
            width: 420
            height: parent.height
            color: "black"

            AppStatusMessage {
                objectName: "failurePanel"
                anchors.fill: parent
                anchors.margins: 24
                maxWidth: 380
                onDark: true
                icon: "error_outline"
                title: "Playback could not start"
                message: "The stream could not be loaded: 404"
                actionLabel: "Retry"
                action: function () { }
            }
        }
    }

    AppSnackBar { }
}
