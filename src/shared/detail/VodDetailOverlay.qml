import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared

// The movie detail pane: banner, header with poster, title, chips and actions, then the
// scrollable information. In the dialog a tap beside the pane closes the dialog.
Item {
    id: overlay

    property alias host: paneModel.host
    property alias services: paneModel.services
    property alias pageToken: paneModel.pageToken
    property real windowWidth: 1280
    property real windowHeight: 800
    property real availableWidth: width
    property real availableHeight: height
    readonly property VodDetailOverlayModel model: paneModel
    // The dialog closes on taps outside this item.
    readonly property Item paneItem: shell
    // A movie that replaced the series of a series dialog: that host keeps the page.
    property bool bottomSheet: false
    property var seriesHost: null
    property int seriesPageToken: 0
    readonly property var metrics: VodDetailLayout.metrics(paneModel.host ? paneModel.host.bottomSheet : bottomSheet,
        availableWidth, availableHeight, windowWidth, windowHeight)
    readonly property bool sheet: metrics.bottomSheet

    signal closeRequested()

    objectName: "vodDetailOverlay"

    VodDetailOverlayModel {
        id: paneModel
        onCloseRequested: overlay.closeRequested()
    }
    // The title's ambient colour and the tones painted from it.
    AmbientTones {
        id: tones
        url: paneModel.ambientSource
    }

    Component.onCompleted: if (seriesHost) paneModel.showSeriesDialogMoviePage(seriesHost, seriesPageToken)
    Component.onDestruction: {
        if (paneModel.host)
            paneModel.host.releasePage(paneModel.pageToken)
        else if (seriesHost)
            seriesHost.releasePage(seriesPageToken)
    }

    Item {
        id: shell
        objectName: "vodDetailPane"
        width: overlay.metrics.width
        height: overlay.sheet ? overlay.metrics.height : Math.min(overlay.metrics.height, overlay.height)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: overlay.sheet ? undefined : parent.verticalCenter
        anchors.bottom: overlay.sheet ? parent.bottom : undefined

        clip: true

        // In the sheet only the top corners are round: the bottom ones sit below the window.
        ClipSquircle {
            id: clipper
            width: parent.width
            height: parent.height + (overlay.sheet ? radius : 0)
            radius: overlay.sheet ? 38 : AppTheme.borderRadiusXl

        Rectangle {
            id: background
            width: clipper.width
            height: clipper.height
            color: tones.scaffoldColor
            readonly property real radius: clipper.radius

            Item {
                id: banner
                width: parent.width
                height: overlay.metrics.bannerHeight

                AppArtworkFallback {
                    anchors.fill: parent
                    icon: "movie_filter"
                    label: qsTr("Cover unavailable") // the same in every language
                    showLabel: true
                    iconSize: 32
                    visible: bannerImage.status !== Image.Ready && fallbackBannerImage.status !== Image.Ready
                }
                NetworkArtworkImage {
                    id: fallbackBannerImage
                    anchors.fill: parent
                    address: bannerImage.status === Image.Error ? paneModel.fallbackBannerUrl : ""
                    fillMode: Image.PreserveAspectCrop
                    verticalAlignment: Image.AlignVCenter
                    asynchronous: true
                }
                NetworkArtworkImage {
                    id: bannerImage
                    objectName: "vodDetailBanner"
                    anchors.fill: parent
                    address: paneModel.bannerUrl
                    fillMode: Image.PreserveAspectCrop
                    verticalAlignment: paneModel.bannerFromPoster ? Image.AlignVCenter : Image.AlignTop
                    asynchronous: true
                    sourceSize.width: Math.min(4096, width * Screen.devicePixelRatio)
                }
                AmbientFadeOverlay {
                    anchors.fill: parent
                    ambient: tones.color
                }
            }

        }

        }

        RowLayout {
            id: header
            x: overlay.metrics.sideInset
            y: overlay.metrics.headerTop
            width: shell.width - 2 * overlay.metrics.sideInset
            spacing: overlay.metrics.posterGap

            Item {
                Layout.preferredWidth: overlay.metrics.posterWidth
                Layout.preferredHeight: overlay.metrics.posterHeight
                Layout.alignment: Qt.AlignTop
                ClipSquircle {
                    anchors.fill: parent
                    radius: AppTheme.borderRadius
                    AppArtworkFallback {
                        anchors.fill: parent
                        icon: "movie"
                        label: qsTr("Poster unavailable") // the same in every language
                        showLabel: true
                        iconSize: 32
                        visible: posterImage.status !== Image.Ready
                    }
                    NetworkArtworkImage {
                        id: posterImage
                        objectName: "vodDetailPoster"
                        anchors.fill: parent
                        address: paneModel.posterUrl
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        // Decoded at the size it is shown, not the provider's full poster.
                        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: overlay.metrics.bannerBase - overlay.metrics.headerTop - 80
                spacing: 0

                Text {
                    objectName: "vodDetailTitle"
                    Layout.fillWidth: true
                    text: paneModel.title
                    color: "white"
                    font.pixelSize: overlay.metrics.titleSize
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: overlay.sheet ? 3 : 2
                    elide: Text.ElideRight
                }
                Item { Layout.preferredHeight: overlay.sheet ? 10 : 12 }
                VodMovieMetadata {
                    Layout.fillWidth: true
                    dateLabel: paneModel.dateLabel
                    ratingLabel: paneModel.ratingLabel
                    duration: paneModel.duration
                    genre: paneModel.genre
                }
                Item { Layout.preferredHeight: overlay.sheet ? 16 : 20 }
                VodDetailActionCluster {
                    Layout.fillWidth: true
                    model: paneModel
                    actionHeight: overlay.metrics.actionHeight
                    playFill: tones.playFill
                    playForeground: tones.playForeground
                }
            }
        }

        // The information below the header.
        VodDetailInfoColumn {
            id: infoColumn
            anchors.top: header.bottom
            anchors.topMargin: 12
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            // The column's side room lies in the inset, where a hovered card may reach.
            anchors.leftMargin: overlay.metrics.sideInset - infoColumn.sideRoom
            anchors.rightMargin: overlay.metrics.sideInset - infoColumn.sideRoom
            paneModel: paneModel
            synopsisMaxWidth: overlay.metrics.synopsisMaxWidth
            shortestSide: Math.min(overlay.windowWidth, overlay.windowHeight)
        }

        // Sheet grabber.
        Rectangle {
            visible: overlay.sheet
            width: 42
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.5)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
        }

        GlassIconButton {
            objectName: "vodDetailClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            icon: "close"
            backgroundColor: Qt.rgba(0, 0, 0, 0.55)
            onPressed: overlay.closeRequested()
        }
    }
}
