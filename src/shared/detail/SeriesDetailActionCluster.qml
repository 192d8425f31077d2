import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared

// Play or Resume, then the quick actions (copy the link, outside player, favourite, download,
// watch from the beginning), the caption naming the hovered action, the download's status and
// the trailer button. Stacked below 280 px; nothing without episodes and history.
ColumnLayout {
    id: cluster

    required property SeriesDetailPlaybackModel playback
    required property SeriesDetailOverlayModel pane
    property real actionHeight: 48
    // The play button's tones (the pane passes the series' ambient ones).
    property color playFill: "#FFFFFF"
    property color playForeground: "#111111"
    readonly property bool compact: VodDetailLayout.compactActions(width)

    visible: playback.hasCluster
    spacing: 0

    GridLayout {
        Layout.fillWidth: true
        columns: cluster.compact ? 1 : 2
        columnSpacing: 10
        rowSpacing: 10

        AbstractButton {
            id: play
            objectName: "seriesDetailPlay"
            Layout.alignment: Qt.AlignTop
            enabled: cluster.playback.playEnabled
            focusPolicy: Qt.NoFocus
            implicitHeight: cluster.actionHeight
            implicitWidth: playRow.implicitWidth + 56
            opacity: enabled ? 1 : 0.45
            onClicked: cluster.playback.play()
            background: Rectangle {
                radius: height / 2
                color: play.pressed ? Qt.darker(cluster.playFill, 1.15) : (play.hovered ? Qt.lighter(cluster.playFill, 1.1) : cluster.playFill)
            }
            contentItem: Item {
                Row {
                    id: playRow
                    anchors.centerIn: parent
                    spacing: 6
                    MaterialIcon { name: "play_arrow"; size: 22; color: cluster.playForeground; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "seriesDetailPlayLabel"
                        text: cluster.playback.playLabel
                        color: cluster.playForeground
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8
            SeriesQuickActionButton {
                objectName: "seriesDetailCopyLink"
                visible: cluster.playback.showLinkActions
                icon: "link"
                label: qsTr("Copy the stream link")
                playback: cluster.playback
                onPressed: cluster.playback.copyLink()
            }
            SeriesQuickActionButton {
                objectName: "seriesDetailExternalPlayer"
                visible: cluster.playback.showLinkActions
                icon: "open_in_new"
                svgIcon: "qrc:/orvanel/assets/icons/player/player_externallink.svg"
                svgScale: 1.18
                svgOffsetY: -1.8
                label: qsTr("Open in an external player")
                playback: cluster.playback
                onPressed: cluster.playback.openInExternalPlayer()
            }
            SeriesQuickActionButton {
                objectName: "seriesDetailFavorite"
                visible: cluster.playback.favoriteAvailable
                svgIcon: cluster.playback.favorite ? "qrc:/orvanel/assets/icons/category/heart_filled.svg"
                                                   : "qrc:/orvanel/assets/icons/category/heart.svg"
                label: cluster.playback.favorite ? qsTr("Remove from favorites") : qsTr("Add to favorites")
                playback: cluster.playback
                onPressed: cluster.playback.toggleFavorite()
            }
            SeriesQuickActionButton {
                objectName: "seriesDetailDownload"
                visible: cluster.playback.showLinkActions
                icon: cluster.playback.downloadIcon
                svgIcon: cluster.playback.downloadSvg
                label: cluster.playback.downloadLabel
                playback: cluster.playback
                onPressed: cluster.playback.downloadTapped()
            }
            SeriesQuickActionButton {
                id: removeDownload
                objectName: "seriesDetailRemoveDownload"
                visible: cluster.playback.showLinkActions && cluster.playback.downloadCompleted
                icon: "delete_outline"
                label: qsTr("Remove download from this device")
                playback: cluster.playback
                onPressed: cluster.playback.removeDownload()
                ToolTip.visible: removeDownload.hovered
                ToolTip.delay: 500
                ToolTip.text: label
            }
            SeriesQuickActionButton {
                id: restart
                objectName: "seriesDetailClearProgress"
                visible: cluster.playback.hasHistory
                icon: "replay"
                label: qsTr("Watch from the beginning (clears progress)")
                playback: cluster.playback
                onPressed: cluster.playback.clearProgress()
                ToolTip.visible: restart.hovered
                ToolTip.delay: 500
                ToolTip.text: label
            }
        }
    }

    // The hovered action's name; the line keeps its height without one.
    Text {
        objectName: "seriesDetailActionCaption"
        Layout.topMargin: 6
        Layout.fillWidth: true
        Layout.preferredHeight: 18
        text: cluster.playback.activeLabel
        color: Qt.rgba(1, 1, 1, 0.72)
        font.pixelSize: 12
        elide: Text.ElideRight
        opacity: text.length > 0 ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    ColumnLayout {
        objectName: "seriesDetailDownloadStatus"
        Layout.topMargin: 10
        Layout.fillWidth: true
        visible: cluster.playback.showLinkActions && cluster.playback.downloadStatusText.length > 0
        spacing: 6
        ProgressBar {
            visible: cluster.playback.downloadState === "downloading"
            Layout.preferredWidth: 320
            Layout.maximumWidth: cluster.width
            Layout.preferredHeight: 5
            from: 0
            to: 1
            value: cluster.playback.downloadProgress
            background: Rectangle { radius: 6; color: Qt.rgba(1, 1, 1, 0.12) }
            contentItem: Item {
                Rectangle {
                    width: parent.width * cluster.playback.downloadProgress
                    height: parent.height
                    radius: 6
                    color: "#D0D0D0"
                }
            }
        }
        Text {
            objectName: "seriesDetailDownloadText"
            Layout.fillWidth: true
            text: cluster.playback.downloadStatusText
            color: cluster.playback.downloadState === "failed" ? Qt.rgba(1, 0.6, 0.2, 0.95) : Qt.rgba(1, 1, 1, 0.65)
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }

    // The trailer: a ring while it is looked up, gone without a playable one.
    AbstractButton {
        id: trailer
        objectName: "seriesDetailTrailer"
        Layout.topMargin: 8
        visible: cluster.pane.hasTrailer || cluster.pane.trailerLoading
        enabled: cluster.pane.hasTrailer && !cluster.pane.trailerLoading
        focusPolicy: Qt.NoFocus
        padding: 2
        leftPadding: 4
        rightPadding: 4
        onClicked: cluster.pane.openTrailer()
        background: Item { }
        contentItem: Row {
            spacing: 6
            BusyIndicator {
                visible: cluster.pane.trailerLoading
                running: visible
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            MaterialIcon {
                visible: !cluster.pane.trailerLoading
                name: "smart_display"
                size: 18
                color: Qt.rgba(1, 1, 1, 0.88)
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: qsTr("Watch trailer on YouTube")
                color: Qt.rgba(1, 1, 1, trailer.hovered ? 1 : 0.88)
                font.pixelSize: 13
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
