import QtQuick
import Orvanel.Shared

// Wraps a card and opens its context menu on a secondary click, at the pointer.
// `target` is a plain object: {kind: "live" | "movie" | "series", id, seriesId,
// containerExtension, name, poster, lastPositionMs}.
Item {
    id: region

    default property alias content: holder.data
    property var target: ({})
    // A function: adds "Remove from Continue watching" and is called when chosen.
    property var removeAction: null

    function showMediaCardMenu(sceneX, sceneY) {
        MediaCardMenu.showMediaCardMenu(region, region.target, Qt.point(sceneX, sceneY), region.removeAction)
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: function(mouse) {
            const p = region.mapToItem(null, mouse.x, mouse.y)
            region.showMediaCardMenu(p.x, p.y)
        }
    }
}
