import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Series

// The Discovery body of the Series tab: one vertical scroll of series rails under the sticky
// header. The model decides the sections; each card's state its cover and texts.
Flickable {
    id: body

    required property SeriesServices services
    property real topInset: 194
    readonly property alias bodyModel: model
    readonly property var metrics: model.metricsFor(Window.width > 0 ? Window.width : width)
    // A rail's height: its title line, 14, its strip and 32 below (as the rail component).
    readonly property real rowHeight: Math.ceil(titleLine.height) + 14 + metrics.railHeight + 32

    objectName: "seriesDiscoveryBody"
    clip: false
    contentWidth: width
    contentHeight: column.height + topInset + 22 + 56
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { }

    SeriesDiscoveryBodyModel {
        id: model
        services: body.services
    }

    // The title line of a rail, as SectionRow sets it, measured from its font (no text shown).
    FontMetrics {
        id: titleLine
        font.family: AppTheme.fontFamily
        font.weight: Font.Medium
        font.pixelSize: 20
    }

    Column {
        id: column
        y: body.topInset + 22
        width: body.width

        // Rows, not a list: a rail that stays keeps its delegate when another one arrives. A
        // rail and its cards are built between frames, a slice at a time, so an arriving rail
        // does not hold the UI thread.
        Repeater {
            model: model.sectionRows

            // Every row is one rail high, loading, built or held: a rail arriving in place of a
            // loading rail, or built a few frames after the rows below it, moves nothing on the page.
            delegate: Item {
                id: row
                required property var section
                width: column.width
                height: body.rowHeight

                Loader {
                    id: railLoader
                    width: row.width
                    // A loading rail or a held place is built at once: the tab shows its loading
                    // state in its first frame, however busy the start leaves the UI thread.
                    asynchronous: !row.section.loading && row.section.count > 0
                    // Shown once built, not half built.
                    visible: status === Loader.Ready
                    // No cards and not loading: the held place of a section gone from above a
                    // rail on show, empty and one rail high like every row.
                    sourceComponent: row.section.loading ? loadingRail
                                                         : row.section.count > 0 ? seriesRail : heldPlace
                    readonly property var rail: row.section
                }

                // A rail that arrived is built a slice at a time, and more slowly while the start
                // keeps the UI thread busy: until it shows, its row shows the loading rail, so the
                // tab is never blank while it loads.
                Loader {
                    width: row.width
                    active: railLoader.status !== Loader.Ready
                    sourceComponent: loadingRail
                }
            }
        }
    }

    Component {
        id: heldPlace
        Item {
            objectName: "seriesDiscoveryHeldPlace"
            width: parent ? parent.width : 0
        }
    }

    Component {
        id: loadingRail
        DiscoveryLoadingRail {
            objectName: "seriesDiscoveryLoadingRail"
            width: parent ? parent.width : 0
            stripTop: Math.ceil(titleLine.height) + 14
            cardWidth: body.metrics.cardWidth
            posterHeight: body.metrics.cardHeight
        }
    }

    Component {
        id: seriesRail
        Column {
            id: railColumn
            readonly property var rail: parent ? parent.rail : null
            readonly property string railTitle: rail ? rail.title : ""
            objectName: "seriesDiscoveryRail"
            width: parent ? parent.width : 0

            SectionRow {
                width: railColumn.width
                title: railColumn.railTitle
                stripHeight: body.metrics.railHeight
                model: railColumn.rail
                delegate: SeriesDiscoveryCard {
                    required property int index
                    services: body.services
                    rail: railColumn.rail
                    cardIndex: index
                    width: body.metrics.cardWidth
                    posterHeight: body.metrics.cardHeight
                }
            }

            Item { width: 1; height: 32 }
        }
    }
}
