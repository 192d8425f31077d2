import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Vod

// One poster tile of the movie grid: poster with the hover glow, download badge, title, the
// card menu on a secondary click, and the detail dialog on a tap. The state decides the
// poster; the detector reports how much of the tile shows.
Item {
    id: tile

    property VodServices services
    property MovieGridModel grid
    property int row: -1

    readonly property alias tileState: tileState

    objectName: "movieTile_" + tileState.streamId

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

                AppArtworkFallback {
                    anchors.fill: parent
                    icon: "movie"
                    iconSize: 28
                    visible: poster.status !== Image.Ready
                }
                Image {
                    id: poster
                    objectName: "moviePoster"
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: true
                    source: tileState.localPosterPath.length > 0 && localStatus.status !== Image.Error
                        ? "file://" + tileState.localPosterPath : tileState.posterUrl
                    sourceSize.width: tile.grid ? tile.grid.cacheWidthFor(posterArea.width, Screen.devicePixelRatio) : 1
                }
                // Probes the local poster so a broken file falls back to the network one.
                Image {
                    id: localStatus
                    visible: false
                    source: tileState.localPosterPath.length > 0 ? "file://" + tileState.localPosterPath : ""
                    sourceSize.width: 1
                }
                Rectangle {
                    objectName: "downloadBadge"
                    visible: tileState.downloading
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 4
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Rectangle {
                        width: parent.width * tileState.downloadProgress
                        height: parent.height
                        color: AppTheme.accent
                    }
                }
            }

            Text {
                id: title
                objectName: "movieTitle"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
                text: tileState.title
                color: AppTheme.text
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
    }

    // The card menu (secondary click) until the shell's card menu takes over.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => {
            menu.x = mouse.x
            menu.y = mouse.y
            menu.open()
        }
    }
    Menu {
        id: menu
        objectName: "movieCardMenu"
        MenuItem {
            objectName: "movieCardMenuFavorite"
            text: tileState.favorite ? qsTr("Remove from favorites") : qsTr("Add to favorites")
            onTriggered: tileState.toggleFavorite()
        }
    }
}
