import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Series

// The series grid: "No series found" when the list is empty, otherwise a lazily built grid of
// cover tiles, ceil(width / 214) columns, spacing 14 and 18, width : height = 0.52, starting
// below the pinned header. The keyboard moves through it (CatalogGridKeyboard); Enter opens the
// series detail.
Item {
    id: seriesGrid

    property SeriesGridModel series
    property SeriesServices services
    // Where the body begins: the height of the pinned header.
    property real topInset: 194

    readonly property real availableWidth: Math.max(0, width - 56)
    readonly property real cellWidth: series ? series.cellWidthFor(availableWidth) : 0
    readonly property real cellHeight: cellWidth / 0.52

    AppStatusMessage {
        objectName: "seriesGridEmpty"
        visible: seriesGrid.series && seriesGrid.series.count === 0
        width: Math.min(420, parent.width - 44)
        anchors.horizontalCenter: parent.horizontalCenter
        y: seriesGrid.topInset + Math.max(22, (parent.height - seriesGrid.topInset - height) / 2)
        compact: true
        maxWidth: 420
        icon: "search_off"
        title: qsTr("No series found")
        // The same English text in every language.
        message: "Try another search, or choose a different category."
    }

    GridView {
        id: view
        objectName: "seriesCatalogGrid"
        visible: seriesGrid.series && seriesGrid.series.count > 0
        x: 28
        y: 0
        // Exactly the columns' cells with their spacing, the last spacing overhanging the margin.
        width: seriesGrid.availableWidth + 14 + 0.5
        height: seriesGrid.height
        topMargin: seriesGrid.topInset + 14
        bottomMargin: 28
        cellWidth: seriesGrid.cellWidth + 14
        cellHeight: seriesGrid.cellHeight + 18
        model: seriesGrid.series
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        activeFocusOnTab: true
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        Keys.onPressed: (event) => { event.accepted = keyboard.handle(event) }
        ScrollBar.vertical: ScrollBar {
            objectName: "seriesGridScrollBar"
            policy: ScrollBar.AsNeeded
        }

        // The keyboard's place in the grid.
        Rectangle {
            objectName: "seriesGridFocusRing"
            z: 10
            // Placed among the tiles, so it scrolls with them.
            parent: view.contentItem
            visible: view.activeFocus && keyboard.ringShown && view.currentItem !== null
            x: view.currentItem ? view.currentItem.x - 4 : 0
            y: view.currentItem ? view.currentItem.y - 4 : 0
            width: seriesGrid.cellWidth + 8
            height: seriesGrid.cellHeight + 8
            radius: AppTheme.borderRadius + 4
            color: "transparent"
            border.width: 2
            border.color: AppTheme.accent
        }

        delegate: SeriesCatalogTile {
            required property int index
            width: seriesGrid.cellWidth
            height: seriesGrid.cellHeight
            services: seriesGrid.services
            grid: seriesGrid.series
            row: index
        }
    }

    CatalogGridKeyboard {
        id: keyboard
        grid: view
        topInset: seriesGrid.topInset + 14
        bottomInset: 28
        onActivated: function(index) {
            if (view.currentItem)
                view.currentItem.tileState.open()
        }
    }
}
