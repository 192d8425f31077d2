import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared

// Play, then the quick actions on the stream: copy its link, open it in an outside player, toggle
// the favourite and download (cancel, retry, remove), with the download's status below; the
// trailer comes last, when the title has one. It is found after the pane opens: first in the
// row, its arrival moved every button under the pointer. Stacked below 280 px.
GridLayout {
    id: cluster

    required property VodDetailOverlayModel model
    property real actionHeight: 48
    // The play button's tones (the dialog passes the title's ambient ones).
    property color playFill: "#FFFFFF"
    property color playForeground: "#111111"
    readonly property bool compact: VodDetailLayout.compactActions(width)

    columns: compact ? 1 : 2
    columnSpacing: 10
    rowSpacing: 10

    AbstractButton {
        id: play
        objectName: "vodDetailPlay"
        enabled: cluster.model.playEnabled
        focusPolicy: Qt.NoFocus
        implicitHeight: cluster.actionHeight
        implicitWidth: playRow.implicitWidth + 44
        opacity: enabled ? 1 : 0.45
        onClicked: cluster.model.play()
        background: Rectangle {
            radius: height / 2
            color: play.pressed ? Qt.darker(cluster.playFill, 1.15) : (play.hovered ? Qt.lighter(cluster.playFill, 1.1) : cluster.playFill)
        }
        contentItem: Item {
            Row {
                id: playRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { name: "play_arrow"; size: 24; color: cluster.playForeground; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: qsTr("Play")
                    color: cluster.playForeground
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Flow {
        Layout.fillWidth: true
        visible: cluster.model.showQuickActions || cluster.model.showDownloadActions || cluster.model.hasTrailer
        spacing: 8
        GlassIconButton {
            objectName: "vodDetailCopyLink"
            visible: cluster.model.showQuickActions
            icon: "link"
            onPressed: cluster.model.copyLink()
        }
        GlassIconButton {
            objectName: "vodDetailExternalPlayer"
            visible: cluster.model.showQuickActions
            svgIcon: "qrc:/orvanel/assets/icons/player/player_externallink.svg"
            svgScale: 1.18
            svgOffsetY: -1.8
            onPressed: cluster.model.openInExternalPlayer()
        }
        GlassIconButton {
            objectName: "vodDetailFavorite"
            visible: cluster.model.showQuickActions
            svgIcon: cluster.model.favorite ? "qrc:/orvanel/assets/icons/category/heart_filled.svg"
                                            : "qrc:/orvanel/assets/icons/category/heart.svg"
            onPressed: cluster.model.toggleFavorite()
        }
        Row {
            visible: cluster.model.showDownloadActions
            spacing: 6
            GlassIconButton {
                objectName: "vodDetailDownload"
                readonly property string downloadState: cluster.model.downloadState
                // Without a stream only a running or saved download has something to show.
                visible: cluster.model.showQuickActions || downloadState === "downloading" || downloadState === "completed"
                icon: downloadState === "downloading" ? "close"
                    : downloadState === "completed" ? "download_done"
                    : downloadState === "failed" ? "refresh"
                    : downloadState === "cancelled" ? "download" : ""
                svgIcon: downloadState === "none" || downloadState === "queued"
                    ? "qrc:/orvanel/assets/icons/category/download.svg" : ""
                onPressed: cluster.model.downloadTapped()
            }
            GlassIconButton {
                id: removeDownload
                objectName: "vodDetailRemoveDownload"
                visible: cluster.model.downloadState === "completed"
                icon: "delete_outline"
                onPressed: cluster.model.removeDownload()
                ToolTip.visible: removeDownload.hovered
                ToolTip.delay: 500
                ToolTip.text: qsTr("Remove download from this device")
            }
        }
        GlassIconButton {
            id: trailer
            objectName: "vodDetailTrailer"
            visible: cluster.model.hasTrailer
            icon: "smart_display"
            onPressed: cluster.model.openTrailer()
            ToolTip.visible: trailer.hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("Watch the trailer")
        }
    }

    Column {
        objectName: "vodDetailDownloadStatus"
        Layout.columnSpan: cluster.columns
        Layout.fillWidth: true
        Layout.topMargin: 0
        visible: cluster.model.showDownloadActions && cluster.model.downloadStatusText.length > 0
        spacing: 6
        ProgressBar {
            objectName: "vodDetailDownloadProgress"
            visible: cluster.model.downloadState === "downloading"
            width: parent.width
            height: 5
            from: 0
            to: 1
            value: cluster.model.downloadProgress
            background: Rectangle { radius: 3; color: Qt.rgba(1, 1, 1, 0.24) }
            contentItem: Item {
                Rectangle {
                    width: parent.width * cluster.model.downloadProgress
                    height: parent.height
                    radius: 3
                    color: "#FFFFFF"
                }
            }
        }
        Text {
            objectName: "vodDetailDownloadText"
            width: parent.width
            text: cluster.model.downloadStatusText
            color: cluster.model.downloadState === "failed" ? "#FFA040" : Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }
}
