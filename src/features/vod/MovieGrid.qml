import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Vod

// The movie grid: "No movies found" when the list is empty, otherwise a lazily built grid of
// poster tiles, ceil(width / 214) columns, spacing 14 and 18, width : height = 0.56, starting
// below the sticky header. The keyboard moves through it (CatalogGridKeyboard).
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
        // The same English text in every language.
        message: "Try another search, or choose a different category."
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
        activeFocusOnTab: true
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        Keys.onPressed: (event) => { event.accepted = keyboard.handle(event) }
        ScrollBar.vertical: ScrollBar {
            objectName: "vodGridScrollBar"
            policy: ScrollBar.AsNeeded
        }

        // The keyboard's place in the grid.
        Rectangle {
            objectName: "vodGridFocusRing"
            z: 10
            // Placed among the tiles, so it scrolls with them.
            parent: view.contentItem
            visible: view.activeFocus && keyboard.ringShown && view.currentItem !== null
            x: view.currentItem ? view.currentItem.x - 4 : 0
            y: view.currentItem ? view.currentItem.y - 4 : 0
            width: movieGrid.cellWidth + 8
            height: movieGrid.cellHeight + 8
            radius: AppTheme.borderRadius + 4
            color: "transparent"
            border.width: 2
            border.color: AppTheme.accent
        }

        delegate: MovieCatalogTile {
            required property int index
            width: movieGrid.cellWidth
            height: movieGrid.cellHeight
            services: movieGrid.services
            grid: movieGrid.movies
            row: index
        }
    }

    CatalogGridKeyboard {
        id: keyboard
        grid: view
        topInset: 194 + 14
        bottomInset: 28
        onActivated: function(index) {
            if (view.currentItem)
                view.currentItem.tileState.open()
        }
    }
}
