import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// One series tile of a grid: cover with the hover glow, download badge, scrolling name, the card
// menu on a secondary click, and the detail dialog on a tap. The state decides the cover; the
// detector reports how much of the tile shows.
Item {
    id: tile

    property SeriesServices services
    property SeriesGridModel grid
    property int row: -1

    readonly property alias tileState: tileState

    objectName: "seriesTile_" + tileState.seriesId

    SeriesTileState {
        id: tileState
        services: tile.services
        grid: tile.grid
        row: tile.row
        // A recycled tile with another series counts its visibility afresh.
        onSeriesChanged: setVisibleFraction(detector.visibleFraction)
    }

    VisibilityDetector {
        id: detector
        objectName: "series-grid-" + tileState.seriesId
        anchors.fill: parent
        onVisibleFractionChanged: tileState.setVisibleFraction(visibleFraction)
    }

    // The card menu on a secondary click: the series, its episode worked out by the menu.
    MediaCardMenuRegion {
        objectName: "seriesCardMenuRegion"
        anchors.fill: parent
        catalogKeyOf: function() { return tileState.catalogKey() }
        target: ({
            kind: "series",
            id: 0,
            seriesId: tileState.seriesId,
            containerExtension: "mp4",
            name: tileState.title,
            poster: tileState.coverUrl,
            lastPositionMs: 0
        })

        GlassCard {
            anchors.fill: parent
            borderRadius: AppTheme.borderRadius
            tapAction: function() { tileState.open() }
            onHoverStart: tileState.hoverEnter()
            onHoverEnd: tileState.hoverExit()

            Item {
                anchors.fill: parent

                MediaArtworkGlow {
                    id: coverArea
                    anchors { left: parent.left; right: parent.right; top: parent.top; bottom: title.top }
                    imageUrl: tileState.coverUrl
                    borderRadius: AppTheme.borderRadius
                    fallbackName: tileState.title

                    readonly property int cacheWidth: tile.grid
                        ? tile.grid.cacheWidthFor(coverArea.width, Screen.devicePixelRatio) : 220

                    Component {
                        id: networkCover
                        AppPosterImage {
                            id: cover
                            objectName: "seriesCover"
                            url: tileState.coverUrl
                            cacheWidth: coverArea.cacheWidth
                            fillMode: Image.PreserveAspectCrop
                            fallback: AppArtworkFallback { icon: "tv"; iconSize: 28 }
                            errorAction: function() { tileState._onCoverError(cover.url) }
                        }
                    }
                    Loader {
                        anchors.fill: parent
                        sourceComponent: tileState.localPosterPath.length > 0 ? localCover : networkCover
                    }
                    Component {
                        id: localCover
                        OfflineLocalPosterImage {
                            objectName: "seriesLocalCover"
                            path: tileState.localPosterPath
                            cacheWidth: coverArea.cacheWidth
                            fallback: networkCover
                        }
                    }
                    // Made only while an episode downloads: most tiles never need it.
                    Loader {
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        active: tileState.downloading
                        sourceComponent: DownloadProgressBadge {
                            objectName: "downloadBadge"
                            progress: tileState.downloadProgress
                        }
                    }
                }

                MarqueeText {
                    id: title
                    objectName: "seriesTitle"
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
                    text: tileState.title
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
            }
        }
    }
}
