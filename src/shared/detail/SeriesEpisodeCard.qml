import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// One episode of the strip: the 16:9 picture with its play badge and download buttons, "E3 -
// Pilot", the duration and as much synopsis as fits. A tap on the picture plays the episode.
Rectangle {
    id: card

    // One entry of the playback model's `episodes`.
    property var episode: null
    property int cardIndex: -1
    property SeriesDetailPlaybackModel playback
    property bool sheet: false
    readonly property var pictures: episode && episode.pictures ? episode.pictures : []
    property int pictureIndex: 0

    radius: 14
    color: Qt.rgba(1, 1, 1, hover.hovered ? 0.08 : 0.03)
    Behavior on color { ColorAnimation { duration: 180 } }
    onPicturesChanged: pictureIndex = 0

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 0

        Item {
            id: thumbnail
            objectName: "seriesEpisodeThumbnail"
            Layout.fillWidth: true
            Layout.preferredHeight: width * 9 / 16

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: "#1A1A1A"
                clip: true

                // The placeholder: the television and "Ep. " with the provider's number.
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    visible: picture.status !== Image.Ready
                    MaterialIcon { name: "tv"; size: 28; color: "#6A6A6A"; anchors.horizontalCenter: parent.horizontalCenter }
                    Text {
                        text: card.episode ? card.episode.placeholder : ""
                        color: "#6A6A6A"
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                }
                // Each picture of the chain in turn until one loads.
                Image {
                    id: picture
                    objectName: "seriesEpisodePicture"
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    source: card.pictureIndex < card.pictures.length ? card.pictures[card.pictureIndex] : ""
                    sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                    onStatusChanged: if (status === Image.Error) card.pictureIndex += 1
                }
            }
            TapHandler { onTapped: card.playback.playEpisode(card.cardIndex) }

            Row {
                x: 6
                y: 6
                spacing: 4
                visible: card.episode ? card.episode.showDownload : false
                GlassIconButton {
                    objectName: "seriesEpisodeDownload"
                    size: 34
                    iconSize: 18
                    icon: card.episode ? card.episode.downloadIcon : ""
                    svgIcon: card.episode ? card.episode.downloadSvg : ""
                    backgroundColor: Qt.rgba(0, 0, 0, 0.45)
                    onPressed: card.playback.episodeDownloadTapped(card.cardIndex)
                }
                GlassIconButton {
                    id: removeEpisodeDownload
                    visible: card.episode ? card.episode.downloadCompleted : false
                    size: 34
                    iconSize: 18
                    icon: "delete_outline"
                    backgroundColor: Qt.rgba(0, 0, 0, 0.45)
                    onPressed: card.playback.removeEpisodeDownload(card.cardIndex)
                    ToolTip.visible: removeEpisodeDownload.hovered
                    ToolTip.delay: 500
                    ToolTip.text: qsTr("Remove download from this device")
                }
            }

            Rectangle {
                objectName: "seriesEpisodePlayBadge"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                width: 36
                height: 36
                radius: 18
                color: Qt.rgba(1, 1, 1, 0.92)
                opacity: hover.hovered ? 1 : 0.65
                Behavior on opacity { NumberAnimation { duration: 180 } }
                MaterialIcon { anchors.centerIn: parent; name: "play_arrow"; size: 22; color: "#000000" }
            }
        }

        Text {
            objectName: "seriesEpisodeTitle"
            Layout.topMargin: 12
            Layout.fillWidth: true
            text: card.episode ? card.episode.heading : ""
            color: "#F2F2F2"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            lineHeight: 1.3
            wrapMode: Text.Wrap
            maximumLineCount: card.sheet ? 3 : 2
            elide: Text.ElideRight
        }

        Row {
            Layout.topMargin: 8
            spacing: 6
            visible: card.episode ? card.episode.duration.length > 0 : false
            MaterialIcon { name: "schedule"; size: 16; color: Qt.rgba(0.6, 0.6, 0.6, 0.72); anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: card.episode ? card.episode.duration : ""
                color: "#9A9A9A"
                font.pixelSize: 14
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
        }

        Item {
            id: synopsisRoom
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property bool loading: card.episode ? card.episode.synopsisLoading : false
            readonly property string text: card.episode ? card.episode.synopsis : ""
            readonly property int lines: card.playback ? card.playback.synopsisLines(height, loading) : 0

            // The dialog: as many whole lines as fit; without room for one, nothing (no bar either).
            Column {
                y: 10
                width: parent.width
                spacing: 8
                visible: !card.sheet && synopsisRoom.lines > 0
                Text {
                    objectName: "seriesEpisodeSynopsis"
                    width: parent.width
                    visible: text.length > 0
                    text: synopsisRoom.text
                    color: "#9A9A9A"
                    font.pixelSize: 13
                    lineHeight: 1.5
                    wrapMode: Text.Wrap
                    maximumLineCount: Math.max(1, synopsisRoom.lines)
                    elide: Text.ElideRight
                }
                ProgressBar {
                    objectName: "seriesEpisodeSynopsisLoading"
                    visible: synopsisRoom.loading
                    indeterminate: true
                    width: 120
                    height: 3
                }
            }

            // The sheet: the whole text scrolls, faded toward the foot when it runs past the box.
            Flickable {
                id: sheetSynopsis
                objectName: "seriesEpisodeSynopsisScroller"
                y: 10
                width: parent.width
                height: Math.max(0, parent.height - 10)
                visible: card.sheet && (synopsisRoom.text.length > 0 || synopsisRoom.loading)
                contentWidth: width
                contentHeight: sheetColumn.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                readonly property bool overflows: synopsisRoom.text.length > 0 && sheetText.implicitHeight > height
                layer.enabled: overflows
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: sheetSynopsis.width
                        height: sheetSynopsis.height
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: "black" }
                            GradientStop { position: 0.82; color: "black" }
                            GradientStop { position: 1.0; color: "transparent" }
                        }
                    }
                }
                Column {
                    id: sheetColumn
                    width: sheetSynopsis.width
                    Text {
                        id: sheetText
                        objectName: "seriesEpisodeSheetSynopsis"
                        width: parent.width
                        visible: text.length > 0
                        text: synopsisRoom.text
                        color: "#9A9A9A"
                        font.pixelSize: 13
                        lineHeight: 1.5
                        wrapMode: Text.Wrap
                    }
                    Item { width: 1; height: 8; visible: synopsisRoom.loading && sheetText.visible }
                    ProgressBar {
                        visible: synopsisRoom.loading
                        indeterminate: true
                        width: 120
                        height: 3
                    }
                }
            }
        }
    }
}
