import QtQuick
import Orvanel.Features.Player

// The next-up card over the video: the next episode with its countdown, or the season's end.
// Bottom right (440 wide at most), or centred at the bottom in the compact chrome.
Item {
    id: overlay

    required property NextUpMonitor monitor
    // The player's controls show: the card moves up off the bottom bar's buttons.
    property bool controlsVisible: false

    readonly property bool compact: PlayerChromeLayout.compact(width, height)
    readonly property bool autoNext: monitor.kind === "autoNext"

    objectName: "nextUpOverlay"
    // Hidden under a tray and in the mini player, where its countdown waits too.
    visible: monitor.cardVisible

    Rectangle {
        id: card
        objectName: "nextUpCard"
        width: overlay.compact ? Math.min(560, overlay.width - 24) : Math.min(440, overlay.width - 56)
        height: content.implicitHeight + 2 * content.margin
        x: overlay.compact ? (overlay.width - width) / 2 : overlay.width - width - 28
        y: overlay.height - height
           - PlayerChromeLayout.nextUpCardBottomMargin(overlay.width, overlay.height, overlay.controlsVisible)
        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.66)
        border.color: Qt.rgba(1, 1, 1, 0.14)

        Column {
            id: content
            readonly property real margin: overlay.compact ? 12 : 16
            x: margin
            y: margin
            width: card.width - 2 * margin
            spacing: 12

            Row {
                visible: overlay.autoNext
                width: parent.width
                spacing: 12

                Image {
                    id: still
                    objectName: "nextUpStill"
                    width: 120
                    height: 68
                    visible: !overlay.compact && overlay.monitor.stillUrl.length > 0 && status !== Image.Error
                    source: overlay.compact ? "" : overlay.monitor.stillUrl
                    // Decoded at the drawn size, not the file's.
                    sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                    sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }

                Column {
                    width: parent.width - (still.visible ? still.width + parent.spacing : 0)
                    spacing: 4
                    Text {
                        objectName: "nextUpLabel"
                        text: qsTr("Next episode").toUpperCase()
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        font.letterSpacing: 1.2
                    }
                    Text {
                        width: parent.width
                        text: overlay.monitor.title
                        color: "white"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                        maximumLineCount: overlay.compact ? 2 : 4
                        elide: Text.ElideRight
                    }
                    Text {
                        visible: text.length > 0
                        text: overlay.monitor.episodeCode
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 12
                    }
                    Text {
                        objectName: "nextUpCountdown"
                        text: qsTr("Playing in %1s").arg(overlay.monitor.secondsLeft)
                        color: Qt.rgba(1, 1, 1, 0.85)
                        font.pixelSize: 12
                    }
                }
            }

            Text {
                objectName: "nextUpSeasonEnd"
                visible: !overlay.autoNext
                width: parent.width
                text: qsTr("Season %1 finished").arg(overlay.monitor.currentSeason)
                color: "white"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }

            Row {
                anchors.right: parent.right
                spacing: 8

                NextUpButton {
                    objectName: "nextUpCancel"
                    visible: overlay.autoNext
                    label: qsTr("Cancel")
                    onPressed: overlay.monitor._dismissNextUp()
                }
                NextUpButton {
                    objectName: "nextUpPlayNow"
                    visible: overlay.autoNext
                    primary: true
                    icon: "play_arrow"
                    label: qsTr("Play now")
                    onPressed: overlay.monitor._playNextUpEpisode(overlay.monitor.nextIndex)
                }
                NextUpButton {
                    objectName: "nextUpClose"
                    visible: !overlay.autoNext
                    primary: overlay.monitor.kind === "seasonEndFinal"
                    label: qsTr("Close")
                    onPressed: overlay.monitor._dismissNextUp()
                }
                NextUpButton {
                    objectName: "nextUpStartSeason"
                    visible: overlay.monitor.kind === "seasonEndNext"
                    primary: true
                    icon: "playlist_play"
                    label: qsTr("Start season %1").arg(overlay.monitor.nextSeason)
                    onPressed: overlay.monitor._playNextUpEpisode(overlay.monitor.nextIndex)
                }
            }
        }
    }
}
