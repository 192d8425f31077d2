import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Vod

// The movie grid: "No movies found" when the list is empty, otherwise a lazily built grid of
// poster tiles, ceil(width / 214) columns, spacing 14 and 18, width : height = 0.56, starting
// below the sticky header.
Item {
    id: movieGrid

    property MovieGridModel movies
    property VodServices services

    readonly property real availableWidth: Math.max(0, width - 56)
    readonly property real cellWidth: movies ? movies.cellWidthFor(availableWidth) : 0
    readonly property real cellHeight: cellWidth / 0.56

    AppStatusMessage {
        objectName: "vodGridEmpty"
        visible: movieGrid.movies && movieGrid.movies.count === 0
        width: Math.min(420, parent.width)
        anchors.horizontalCenter: parent.horizontalCenter
        y: 194 + Math.max(0, (parent.height - 194 - height) / 2)
        compact: true
        maxWidth: 420
        icon: "search_off"
        title: qsTr("No movies found")
        // In the title's language.
        message: qsTr("Try another search, or choose a different category.")
    }

    GridView {
        id: view
        objectName: "vodMovieGrid"
        visible: movieGrid.movies && movieGrid.movies.count > 0
        x: 28
        y: 0
        // Exactly the columns' cells with their spacing, the last spacing overhanging the margin.
        width: movieGrid.availableWidth + 14 + 0.5
        height: movieGrid.height
        topMargin: 194 + 14
        bottomMargin: 28
        cellWidth: movieGrid.cellWidth + 14
        cellHeight: movieGrid.cellHeight + 18
        model: movieGrid.movies
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        ScrollBar.vertical: ScrollBar { }

        delegate: MovieCatalogTile {
            required property int index
            width: movieGrid.cellWidth
            height: movieGrid.cellHeight
            services: movieGrid.services
            grid: movieGrid.movies
            row: index
        }
    }
}
