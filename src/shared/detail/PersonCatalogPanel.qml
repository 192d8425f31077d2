import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// A person inside a detail dialog: "Avec " and the name, then the films and series of the
// catalog they play in, as two lanes of poster tiles. A tile opens its title in place.
Rectangle {
    id: panel

    property alias services: panelModel.services
    property alias personId: panelModel.personId
    property alias personName: panelModel.personName
    property real maxHeight: 600
    signal backRequested()

    readonly property real bodyMaxHeight: Math.max(120, Math.min(maxHeight, maxHeight - 56))

    width: 1000
    height: Math.min(maxHeight, content.implicitHeight + 32)
    radius: AppTheme.borderRadiusXl
    color: Qt.rgba(0.08, 0.09, 0.11, 0.94)
    border.color: Qt.rgba(1, 1, 1, 0.08)

    PersonCatalogPanelModel { id: panelModel }

    component Lane: ListView {
        id: lane
        property bool seriesLane: false
        width: parent.width
        height: 228
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: Component {
            Item {
                id: tile
                required property var modelData
                required property int index
                objectName: (lane.seriesLane ? "person-catalog-series-" : "person-catalog-movie-") + index
                width: 120
                height: 228
                PersonCatalogTileState {
                    id: tileState
                    panel: panelModel
                    seriesTile: lane.seriesLane
                    index: tile.index
                    onTileChanged: setVisibleFraction(detector.visibleFraction)
                }
                VisibilityDetector {
                    id: detector
                    anchors.fill: parent
                    onVisibleFractionChanged: tileState.setVisibleFraction(visibleFraction)
                }
                // The shared card: hover, right-click menu and the missing-artwork look.
                ContentCard {
                    width: parent.width
                    cardHeight: 228
                    posterHeight: 240
                    poster: tileState.posterUrl
                    name: tile.modelData.title
                    subtitle: tile.modelData.subtitle
                    menuTarget: tile.modelData.menuTarget
                    tapAction: function() {
                        if (lane.seriesLane)
                            panelModel.openSeries(tile, tile.index)
                        else
                            panelModel.openMovie(tile, tile.index)
                    }
                }
            }
        }
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse
            onWheel: (event) => {
                if (event.angleDelta.y === 0 || lane.contentWidth <= lane.width)
                    return
                lane.contentX = Math.max(0, Math.min(lane.contentWidth - lane.width,
                                                     lane.contentX - event.angleDelta.y))
            }
        }
    }

    Column {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Row {
            spacing: 8
            GlassIconButton {
                objectName: "personCatalogBack"
                icon: "arrow_back"
                onPressed: panel.backRequested()
            }
            Text {
                objectName: "personCatalogTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: panelModel.title
                color: "white"
                font.pixelSize: 18
                font.weight: Font.Medium
            }
        }

        Item {
            width: parent.width
            height: 160
            visible: panelModel.state === "loading"
            BusyIndicator { anchors.centerIn: parent; running: parent.visible }
        }
        AppStatusMessage {
            visible: panelModel.state === "error"
            anchors.horizontalCenter: parent.horizontalCenter
            compact: true
            onDark: true
            icon: "cloud_off"
            title: qsTr("Filmography could not load")
            message: qsTr("Try opening this person again in a moment.")
        }
        AppStatusMessage {
            objectName: "personCatalogEmpty"
            visible: panelModel.state === "empty"
            anchors.horizontalCenter: parent.horizontalCenter
            compact: true
            onDark: true
            icon: "person_search"
            title: qsTr("No matching title")
            message: qsTr("No matching movie or series was found in your playlist.")
        }
        Flickable {
            visible: panelModel.state === "loaded"
            width: parent.width
            height: Math.min(panel.bodyMaxHeight, lanes.implicitHeight)
            contentHeight: lanes.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: lanes
                width: parent.width
                Text {
                    visible: panelModel.movies.length > 0
                    text: qsTr("Films")
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Item { width: 1; height: 12; visible: panelModel.movies.length > 0 }
                Lane {
                    objectName: "personCatalogMovies"
                    visible: panelModel.movies.length > 0
                    model: panelModel.movies
                }
                Item { width: 1; height: 20; visible: panelModel.movies.length > 0 }
                Text {
                    visible: panelModel.series.length > 0
                    text: qsTr("Series")
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Item { width: 1; height: 12; visible: panelModel.series.length > 0 }
                Lane {
                    objectName: "personCatalogSeries"
                    seriesLane: true
                    visible: panelModel.series.length > 0
                    model: panelModel.series
                }
            }
        }
    }
}
