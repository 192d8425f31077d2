import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Vod

// The Discovery body of the Movies tab: one vertical scroll of movie rails under the sticky
// header. The model decides the sections; each card's state its poster and texts.
Flickable {
    id: body

    required property VodServices services
    readonly property alias bodyModel: model
    readonly property var metrics: model.metricsFor(Window.width > 0 ? Window.width : width)
    // A rail's height: its title line, 14, its strip and 32 below (as the rail component).
    readonly property real rowHeight: Math.ceil(titleLine.height) + 14 + metrics.railHeight + 32

    objectName: "vodDiscoveryBody"
    clip: false
    contentWidth: width
    contentHeight: column.height + 194 + 22 + 56
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { }

    VodDiscoveryBodyModel {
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
        y: 194 + 22
        width: body.width

        // Rows, not a list: a rail that stays keeps its delegate when another one arrives. A
        // rail and its cards are built between frames, a slice at a time: built at once, each
        // arriving rail held the UI thread for a tenth of a second.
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
                                                         : row.section.count > 0 ? movieRail : heldPlace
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
            objectName: "vodDiscoveryHeldPlace"
            width: parent ? parent.width : 0
        }
    }

    Component {
        id: loadingRail
        DiscoveryLoadingRail {
            objectName: "vodDiscoveryLoadingRail"
            width: parent ? parent.width : 0
            stripTop: Math.ceil(titleLine.height) + 14
            cardWidth: body.metrics.cardWidth
            posterHeight: body.metrics.posterHeight
        }
    }

    Component {
        id: movieRail
        Column {
            id: railColumn
            readonly property var rail: parent ? parent.rail : null
            readonly property string railTitle: rail ? rail.title : ""
            objectName: "vodDiscoveryRail"
            width: parent ? parent.width : 0

            SectionRow {
                width: railColumn.width
                title: railColumn.rail ? railColumn.rail.title : ""
                stripHeight: body.metrics.railHeight
                model: railColumn.rail
                delegate: VodDiscoveryMovieCard {
                    required property int index
                    services: body.services
                    rail: railColumn.rail
                    cardIndex: index
                    width: body.metrics.cardWidth
                    posterHeight: body.metrics.posterHeight
                }
            }

            Item { width: 1; height: 32 }
        }
    }
}
