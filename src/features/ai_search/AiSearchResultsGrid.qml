import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.AiSearch

// The hits in two sections, movies then series, each only when it has titles: a header and a
// grid of tiles at most 200 wide. A tile opens its detail with its own section as the sequence
// to browse.
Flickable {
    id: results

    property AiSearchScreenModel screenModel
    property VodServices movieServices
    property SeriesServices seriesServices

    // The catalog screens' outer margins, without a top.
    readonly property real sidePadding: 28
    readonly property real gridWidth: Math.max(0, width - 2 * sidePadding)
    readonly property real cellWidth: screenModel ? screenModel.cellWidthFor(gridWidth) : 0
    readonly property real cellHeight: screenModel ? screenModel.cellHeightFor(gridWidth) : 0
    readonly property int columns: screenModel ? screenModel.columnsFor(gridWidth) : 1

    objectName: "aiSearchResults"
    clip: true
    contentWidth: width
    contentHeight: sections.implicitHeight + 28
    // Always scrollable, even when everything fits.
    boundsBehavior: Flickable.DragAndOvershootBounds
    flickableDirection: Flickable.VerticalFlick
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    Column {
        id: sections
        x: results.sidePadding
        width: results.gridWidth

        Text {
            objectName: "aiSearchMoviesHeader"
            visible: moviesGrid.visible
            topPadding: 10
            bottomPadding: 8
            text: qsTr("Movies")
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        Grid {
            id: moviesGrid
            objectName: "aiSearchMoviesGrid"
            visible: movieTiles.count > 0
            columns: results.columns
            columnSpacing: 14
            rowSpacing: 18
            Repeater {
                id: movieTiles
                model: results.screenModel ? results.screenModel.movies : null
                delegate: MovieCatalogTile {
                    required property int index
                    required property var streamId
                    objectName: "ai-movie-" + streamId
                    width: results.cellWidth
                    height: results.cellHeight
                    services: results.movieServices
                    grid: results.screenModel ? results.screenModel.movies : null
                    row: index
                }
            }
        }

        Text {
            objectName: "aiSearchSeriesHeader"
            visible: seriesGrid.visible
            topPadding: 10
            bottomPadding: 8
            text: qsTr("Series")
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        Grid {
            id: seriesGrid
            objectName: "aiSearchSeriesGrid"
            visible: seriesTiles.count > 0
            columns: results.columns
            columnSpacing: 14
            rowSpacing: 18
            Repeater {
                id: seriesTiles
                model: results.screenModel ? results.screenModel.series : null
                delegate: SeriesCatalogTile {
                    required property int index
                    required property var seriesId
                    objectName: "ai-series-" + seriesId
                    width: results.cellWidth
                    height: results.cellHeight
                    services: results.seriesServices
                    grid: results.screenModel ? results.screenModel.series : null
                    row: index
                }
            }
        }
    }
}
