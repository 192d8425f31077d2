import QtQuick
import Orvanel.Shared

// Above every page: opens a series detail dialog (or bottom sheet) whenever the series detail
// services ask for one, warms images for it, and keeps the services told of the window's size.
Item {
    id: layer

    required property SeriesDetailServices services
    // Handed to the movie pane that may replace a series in place.
    property DetailServices movieServices: null
    readonly property bool open: dialogs.count > 0

    anchors.fill: parent
    z: 1000

    onWidthChanged: layer.services.setWindowSize(width, height)
    onHeightChanged: layer.services.setWindowSize(width, height)
    Component.onCompleted: layer.services.setWindowSize(width, height)

    ListModel { id: dialogs }

    Connections {
        target: layer.services
        function onSeriesDialogRequested(host) {
            dialogComponent.createObject(layer, { host: host, services: layer.services, movieServices: layer.movieServices })
        }
        function onPrecacheRequested(url) {
            warmComponent.createObject(layer, { source: url })
        }
    }

    Component {
        id: dialogComponent
        SeriesDetailDialog {
            anchors.fill: parent
            Component.onCompleted: dialogs.append({})
            Component.onDestruction: dialogs.remove(0)
        }
    }

    // Loads an image into the cache, then leaves; a failure is simply dropped.
    Component {
        id: warmComponent
        Image {
            id: warm
            visible: false
            asynchronous: true
            cache: true
            onStatusChanged: if (status === Image.Ready || status === Image.Error) Qt.callLater(warm.destroy)
        }
    }
}
