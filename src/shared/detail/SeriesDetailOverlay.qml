import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared

// The series pane: a rounded frame tinted by the series' colour, holding the loading view, the
// error view or the ready body (banner, header, scrolling sections), cross-faded as the
// details arrive; the sheet's grabber and the close button on top.
Item {
    id: overlay

    property alias host: paneModel.host
    property alias services: paneModel.services
    property alias pageToken: paneModel.pageToken
    // The movie detail's services feed the cast, recommendations and other sources; none: no extras.
    property DetailServices movieServices: null
    property real windowWidth: 1280
    property real windowHeight: 800
    property real availableWidth: width
    property real availableHeight: height
    readonly property SeriesDetailOverlayModel model: paneModel
    // The dialog closes on taps outside this item.
    readonly property Item paneItem: shell
    // Without a series host (inside the movie dialog): that dialog's form and page.
    property bool bottomSheet: false
    property var movieHost: null
    property int moviePageToken: 0
    readonly property bool sheet: paneModel.host ? paneModel.host.bottomSheet : bottomSheet
    readonly property var metrics: SeriesDetailLayout.metrics(sheet, availableWidth, availableHeight,
        windowWidth, windowHeight)

    signal closeRequested()
    // The close button: back in the dialog's navigator, or close when nothing is below.
    signal backRequested()

    objectName: "seriesDetailOverlay"

    SeriesDetailOverlayModel {
        id: paneModel
        onCloseRequested: overlay.closeRequested()
    }
    readonly property SeriesDetailPlaybackModel playback: playbackModel
    SeriesDetailPlaybackModel {
        id: playbackModel
        pane: paneModel
    }

    // The series' ambient colour and the tones painted from it; they repaint when it arrives.
    AmbientTones {
        id: tones
        objectName: "seriesDetailTones"
        url: paneModel.ambientSource
    }

    // One model for the three extra sections, whichever slot builds first.
    SeriesDetailExtrasModel {
        id: extrasModel
        services: overlay.movieServices
        pane: paneModel
    }

    Component.onCompleted: if (movieHost) paneModel.showMovieDialogSeriesPage(movieHost, moviePageToken)
    Component.onDestruction: {
        if (paneModel.host)
            paneModel.host.releasePage(paneModel.pageToken)
        else if (movieHost)
            movieHost.releasePage(moviePageToken)
    }

    Item {
        id: shell
        objectName: "seriesDetailPane"
        width: overlay.metrics.width
        height: overlay.sheet ? overlay.metrics.height : Math.min(overlay.metrics.height, overlay.height)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: overlay.sheet ? undefined : parent.verticalCenter
        anchors.bottom: overlay.sheet ? parent.bottom : undefined

        // Shadow: black at 22 %, 10 down, soft.
        Rectangle {
            x: 0
            y: 10
            width: parent.width
            height: parent.height
            radius: clipper.radius
            color: Qt.rgba(0, 0, 0, 0.22)
            visible: !overlay.sheet
        }

        // In the sheet only the top corners are round: the bottom ones sit below the window.
        ClipSquircle {
            id: clipper
            width: parent.width
            height: parent.height + (overlay.sheet ? radius : 0)
            radius: overlay.sheet ? 38 : AppTheme.borderRadiusXl

            Rectangle {
                id: background
                objectName: "seriesDetailBackground"
                width: clipper.width
                height: clipper.height
                color: tones.scaffoldColor

                // The banner, or "Cover unavailable" without one. It shows by its opacity alone:
                // inside the clip's hidden source, an item made visible again is never redrawn.
                Item {
                    id: banner
                    width: parent.width
                    height: overlay.metrics.heroHeight
                    opacity: readyBody.opacity

                    AppArtworkFallback {
                        anchors.fill: parent
                        icon: "tv"
                        label: "Cover unavailable" // the same in every language
                        showLabel: true
                        iconSize: 32
                        visible: bannerImage.status !== Image.Ready && fallbackBannerImage.status !== Image.Ready
                    }
                    NetworkArtworkImage {
                        id: fallbackBannerImage
                        anchors.fill: parent
                        address: bannerImage.status === Image.Error ? paneModel.bannerFallbackUrl : ""
                        fillMode: Image.PreserveAspectCrop
                        verticalAlignment: Image.AlignVCenter
                        asynchronous: true
                    }
                    NetworkArtworkImage {
                        id: bannerImage
                        objectName: "seriesDetailBanner"
                        anchors.fill: parent
                        address: paneModel.bannerUrl
                        fillMode: Image.PreserveAspectCrop
                        // Posters and covers keep their focus just above the centre.
                        verticalAlignment: paneModel.bannerWithoutBackdrop ? Image.AlignVCenter : Image.AlignTop
                        asynchronous: true
                        sourceSize.width: Math.min(4096, width * Screen.devicePixelRatio)
                    }
                    AmbientFadeOverlay {
                        objectName: "seriesDetailBannerFade"
                        anchors.fill: parent
                        ambient: tones.color
                    }
                }
            }
        }

        // Loading: a ring and "Loading…".
        Column {
            objectName: "seriesDetailLoading"
            anchors.centerIn: parent
            spacing: 18
            opacity: paneModel.bodyKind === "loading" ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 220; easing.type: opacity > 0 ? Easing.InCubic : Easing.OutCubic } }
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 40
                running: parent.visible
                palette.dark: "#D0D0D0"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Loading…")
                color: Qt.rgba(1, 1, 1, 0.78)
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }

        // The details failed: no retry inside the pane.
        AppStatusMessage {
            objectName: "seriesDetailError"
            anchors.fill: parent
            anchors.margins: 32
            opacity: paneModel.bodyKind === "error" ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 220 } }
            onDark: true
            icon: "cloud_off"
            title: qsTr("Series details could not load")
            message: paneModel.errorMessage
            maxWidth: 420
        }

        // Ready: the header over the banner, the sections below it.
        Item {
            id: readyBody
            objectName: "seriesDetailBody"
            anchors.fill: parent
            opacity: paneModel.bodyKind === "ready" ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: overlay.metrics.headerTop
                spacing: 0

                SeriesDetailHeader {
                    Layout.fillWidth: true
                    Layout.leftMargin: overlay.metrics.horizontalPadding
                    Layout.rightMargin: overlay.metrics.horizontalPadding
                    model: paneModel
                    metrics: overlay.metrics
                    windowWidth: overlay.windowWidth

                    SeriesDetailActionCluster {
                        Layout.fillWidth: true
                        playback: playbackModel
                        pane: paneModel
                        actionHeight: overlay.metrics.actionHeight
                        playFill: tones.playFill
                        playForeground: tones.playForeground
                    }
                }

                SeriesDetailScrollableInfo {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: paneModel
                    metrics: overlay.metrics
                    seasonsComponent: Component {
                        SeriesSeasonEpisodesSection {
                            playback: playbackModel
                            metrics: overlay.metrics
                            windowWidth: overlay.windowWidth
                        }
                    }
                    castComponent: overlay.movieServices ? extrasCast : null
                    recommendationsComponent: overlay.movieServices ? extrasRecommendations : null
                    otherSourcesComponent: overlay.movieServices ? extrasSources : null
                }
            }
        }

        Component {
            id: extrasCast
            SeriesDetailExtras {
                objectName: "seriesDetailExtrasCast"
                model: extrasModel
                section: "cast"
                shortestSide: Math.min(overlay.windowWidth, overlay.windowHeight)
            }
        }
        Component {
            id: extrasRecommendations
            SeriesDetailExtras {
                objectName: "seriesDetailExtrasRecommendations"
                model: extrasModel
                section: "recommendations"
                shortestSide: Math.min(overlay.windowWidth, overlay.windowHeight)
            }
        }
        Component {
            id: extrasSources
            SeriesDetailExtras {
                objectName: "seriesDetailExtrasSources"
                model: extrasModel
                section: "sources"
                shortestSide: Math.min(overlay.windowWidth, overlay.windowHeight)
            }
        }

        // Sheet grabber: 42 x 4, white at 46 %, 10 below the top.
        Rectangle {
            visible: overlay.sheet
            width: 42
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.46)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
        }

        GlassIconButton {
            objectName: "seriesDetailClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            size: 40
            iconSize: 20
            icon: "close"
            backgroundColor: Qt.rgba(0, 0, 0, 0.55)
            onPressed: overlay.backRequested()
        }
    }
}
