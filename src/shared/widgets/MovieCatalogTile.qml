import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// One poster tile of the movie grid: poster with the hover glow, download badge, scrolling
// title, the card menu on a secondary click, and the detail dialog on a tap. The state decides the
// poster; the detector reports how much of the tile shows.
Item {
    id: tile

    property VodServices services
    property MovieGridModel grid
    property int row: -1

    readonly property alias tileState: tileState

    objectName: "movieTile_" + tileState.streamId

    // A tile parked in the grid's pool lets go of its poster, so that loads of tiles scrolled
    // past do not hold up the ones on show.
    property bool pooled: false
    GridView.onPooled: pooled = true
    GridView.onReused: pooled = false

    MovieTileState {
        id: tileState
        services: tile.services
        grid: tile.grid
        row: tile.row
        // A recycled tile with another movie counts its visibility afresh.
        onMovieChanged: setVisibleFraction(detector.visibleFraction)
    }

    VisibilityDetector {
        id: detector
        objectName: "vod-grid-" + tileState.streamId
        anchors.fill: parent
        onVisibleFractionChanged: tileState.setVisibleFraction(visibleFraction)
    }

    // The card menu on a secondary click: the movie as a "vod" favourite, "mp4" when it has
    // no extension.
    MediaCardMenuRegion {
        id: menuRegion
        objectName: "movieCardMenuRegion"
        anchors.fill: parent
        catalogKeyOf: function() { return tileState.catalogKey() }
        target: ({
            kind: "movie",
            id: tileState.streamId,
            seriesId: null,
            containerExtension: tileState.containerExtension,
            name: tileState.title,
            poster: tileState.posterUrl,
            lastPositionMs: 0
        })

        GlassCard {
            id: card
            anchors.fill: parent
            borderRadius: AppTheme.borderRadius
            tapAction: function() { tileState.open() }
            onHoverStart: tileState.hoverEnter()
            onHoverEnd: tileState.hoverExit()

            Item {
                anchors.fill: parent

                MediaArtworkGlow {
                    id: posterArea
                    anchors { left: parent.left; right: parent.right; top: parent.top; bottom: title.top }
                    imageUrl: tileState.posterUrl
                    borderRadius: AppTheme.borderRadius
                    fallbackName: tileState.title

                    readonly property int cacheWidth: tile.grid
                        ? tile.grid.cacheWidthFor(posterArea.width, Screen.devicePixelRatio) : 1

                    Component {
                        id: networkPoster
                        AppPosterImage {
                            objectName: "moviePoster"
                            url: tile.pooled ? "" : tileState.posterUrl
                            cacheWidth: posterArea.cacheWidth
                            fillMode: Image.PreserveAspectCrop
                            fallback: AppArtworkFallback { icon: "movie"; iconSize: 28 }
                        }
                    }
                    Loader {
                        anchors.fill: parent
                        sourceComponent: tileState.localPosterPath.length > 0 ? localPoster : networkPoster
                    }
                    Component {
                        id: localPoster
                        OfflineLocalPosterImage {
                            objectName: "movieLocalPoster"
                            path: tileState.localPosterPath
                            cacheWidth: posterArea.cacheWidth
                            fallback: networkPoster
                        }
                    }
                    // Made only while the movie downloads: most tiles never need it.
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
                    objectName: "movieTitle"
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
