import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared
import Orvanel.Features.Player

// One episode of the tray: thumbnail, number and title, synopsis; the playing one is marked.
PlayerTvFocusable {
    id: card

    required property PlayerScreenServices services
    required property var entry
    property string seriesName
    property string posterUrl

    readonly property bool playing: entry.playing === true

    width: 400

    SeriesEpisodeTrayCardInfo {
        id: info
        services: card.services
        entry: card.entry
        seriesName: card.seriesName
        posterUrl: card.posterUrl
    }

    Rectangle {
        objectName: "episodeTrayCard"
        width: card.width
        height: card.height
        radius: 12
        color: Qt.rgba(1, 1, 1, card.hovered ? 0.105 : 0.07)
        border.width: card.playing ? 2.5 : 1
        border.color: card.playing ? "#D6D6D6" : Qt.rgba(1, 1, 1, 0.08)
        Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }

        Item {
            anchors.fill: parent
            anchors.margins: 14

            Row {
                id: header
                width: parent.width
                spacing: 16

                Item {
                    width: 184
                    height: 103.5

                    SquircleMask {
                        id: thumbMask
                        anchors.fill: parent
                        radius: 10
                        visible: false
                    }
                    Image {
                        id: still
                        objectName: "episodeTrayThumb"
                        anchors.fill: parent
                        visible: status === Image.Ready
                        source: info.thumbnail
                        sourceSize.width: 368
                        sourceSize.height: 207
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        layer.enabled: true
                        layer.effect: OpacityMask { maskSource: thumbMask }
                    }
                    SquircleShape {
                        objectName: "episodeTrayThumbFallback"
                        anchors.fill: parent
                        radius: 10
                        visible: still.status !== Image.Ready
                        color: "#2A2A2A"
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "movie"
                            size: 36
                            color: "#8A8A8A"
                        }
                    }
                }
                Text {
                    objectName: "episodeTrayTitle"
                    width: parent.width - 184 - 16
                    text: card.entry.number + ". " + card.entry.title
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    lineHeight: 1.25
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
            Text {
                objectName: "episodeTraySynopsis"
                anchors.top: header.bottom
                anchors.topMargin: 12
                anchors.bottom: parent.bottom
                width: parent.width
                text: info.synopsis
                color: "#A8A8A8"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.38
                wrapMode: Text.Wrap
                maximumLineCount: 9
                elide: Text.ElideRight
                clip: true
            }
        }
    }
}
