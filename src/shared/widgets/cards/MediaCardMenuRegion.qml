import QtQuick
import Orvanel.Shared

// Wraps a card and opens its context menu on a secondary click, at the pointer.
// `target` is a plain object: {kind: "live" | "movie" | "series", id, seriesId,
// containerExtension, name, poster, lastPositionMs, catalogKey}.
Item {
    id: region

    default property alias content: holder.data
    property var target: ({})
    // A function: adds "Remove from Continue watching" and is called when chosen.
    property var removeAction: null
    // A function giving the catalog generation key of the card's list, read when the menu
    // opens (a list may be handed over again under another generation).
    property var catalogKeyOf: null

    function showMediaCardMenu(sceneX, sceneY) {
        let target = region.target
        const key = typeof region.catalogKeyOf === "function" ? region.catalogKeyOf() : undefined
        if (key)
            target = Object.assign({}, target, { catalogKey: key })
        MediaCardMenu.showMediaCardMenu(region, target, Qt.point(sceneX, sceneY), region.removeAction)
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
