import QtQuick
import QtQuick.Layouts
import Orvanel.Shared

// The scrolling body under the header. In the dialog: seasons and episodes, cast, then the
// deferred recommendations and other sources; in the sheet the synopsis and the cast come first.
// Sections that are not built yet take no room.
Flickable {
    id: body

    required property SeriesDetailOverlayModel model
    required property var metrics
    // The seasons and episodes section, when there is one.
    property Component seasonsComponent: null
    property Component castComponent: null
    property Component recommendationsComponent: null
    property Component otherSourcesComponent: null
    readonly property bool sheet: metrics.compact

    objectName: "seriesDetailScrollableInfo"
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + column.y + 32
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        x: body.metrics.horizontalPadding
        y: body.sheet ? 12 : 16
        width: body.width - 2 * body.metrics.horizontalPadding
        spacing: 0

        SeriesSynopsisSection {
            objectName: "seriesBodySynopsis"
            Layout.fillWidth: true
            visible: body.sheet && text.length > 0
            text: body.model.synopsis
        }
        Loader {
            Layout.fillWidth: true
            active: body.sheet && body.castComponent !== null
            visible: active
            sourceComponent: body.castComponent
        }
        Item { Layout.preferredHeight: 28; visible: body.sheet && body.castComponent !== null }
        Loader {
            Layout.fillWidth: true
            active: body.seasonsComponent !== null
            visible: active
            sourceComponent: body.seasonsComponent
        }
        Item { Layout.preferredHeight: 28; visible: !body.sheet && body.castComponent !== null }
        Loader {
            Layout.fillWidth: true
            active: !body.sheet && body.castComponent !== null
            visible: active
            sourceComponent: body.castComponent
        }
        SeriesLazyVisibleSection {
            Layout.fillWidth: true
            visible: body.model.hasTmdbId && body.recommendationsComponent !== null
            sectionComponent: body.recommendationsComponent
        }
        SeriesLazyVisibleSection {
            Layout.fillWidth: true
            visible: body.otherSourcesComponent !== null
            sectionComponent: body.otherSourcesComponent
        }
    }
}
