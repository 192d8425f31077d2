import QtQuick
import Orvanel.Shared

// Above every page: opens a movie detail dialog (or bottom sheet) whenever the detail services
// ask for one, and keeps the services told of the window's size.
Item {
    id: layer

    required property DetailServices services
    property SeriesDetailServices seriesServices: null
    // The router for Play and the other actions' locations; read by the pages.
    property var router: null
    readonly property bool open: dialogs.count > 0

    anchors.fill: parent
    z: 1000

    onWidthChanged: layer.services.setWindowSize(width, height)
    onHeightChanged: layer.services.setWindowSize(width, height)
    Component.onCompleted: layer.services.setWindowSize(width, height)

    ListModel { id: dialogs }

    Connections {
        target: layer.services
        function onVodDialogRequested(host) {
            dialogComponent.createObject(layer, { host: host, services: layer.services, seriesServices: layer.seriesServices })
        }
    }

    Component {
        id: dialogComponent
        VodDetailDialog {
            anchors.fill: parent
            Component.onCompleted: dialogs.append({})
            Component.onDestruction: dialogs.remove(0)
        }
    }
}
