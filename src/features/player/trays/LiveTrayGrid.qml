import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The channels as logo tiles: columns and tile height from the space given, the playing
// channel scrolled into view once per scroll signature (so hovering never scrolls back).
GridView {
    id: grid

    required property PlayerScreenServices services
    required property LiveChannelTrayModel tray
    // function(streamId, name, icon)
    required property var choose

    readonly property var geometry: PlayerTrayLayout.gridGeometry(width, height)
    readonly property int columns: geometry.columns
    readonly property real tileHeight: geometry.tileHeight

    objectName: "liveTrayGrid"
    clip: true
    leftMargin: 12
    // Each cell carries its tile's 10-pixel gap on the right: 2 more make the 12 of the edge.
    rightMargin: 2
    topMargin: 12
    bottomMargin: 12
    cellWidth: (Math.max(0, width - 24) + 10) / columns
    cellHeight: tileHeight + 10
    boundsBehavior: Flickable.StopAtBounds
    model: tray.channels
    cacheBuffer: 200

    PlayerTrayScroll { id: scroller }

    function scheduleInitialScroll() {
        if (width <= 0 || height <= 0)
            return
        const last = count - 1
        const target = scroller.gridJump(tray.currentIndex, columns, tileHeight, count,
                                         count > 0 ? tray.channels.streamIdAt(0) : 0,
                                         count > 0 ? tray.channels.streamIdAt(last) : 0)
        if (target === undefined)
            return
        Qt.callLater(function () {
            const minimum = grid.originY - grid.topMargin
            const maximum = grid.originY + grid.contentHeight + grid.bottomMargin - grid.height
            const y = scroller.destination(minimum + target, minimum, maximum, grid.contentY)
            if (y !== undefined)
                grid.contentY = y
        })
    }
    onColumnsChanged: scheduleInitialScroll()
    onTileHeightChanged: scheduleInitialScroll()
    onCountChanged: scheduleInitialScroll()
    onHeightChanged: scheduleInitialScroll()
    Component.onCompleted: scheduleInitialScroll()
    Connections {
        target: grid.tray
        function onBodyChanged() { grid.scheduleInitialScroll() }
        // The keys' row stays in view.
        function onKeyIndexChanged() {
            if (grid.tray.keyIndex >= 0)
                grid.positionViewAtIndex(grid.tray.keyIndex, GridView.Contain)
        }
    }

    delegate: Item {
        required property int index
        required property var streamId
        required property string name
        required property string icon
        required property string currentProgram

        width: grid.cellWidth
        height: grid.cellHeight

        LiveTrayGridTile {
            width: parent.width - 10
            height: grid.tileHeight
            services: grid.services
            streamId: parent.streamId
            name: parent.name
            icon: parent.icon
            currentProgram: parent.currentProgram
            current: parent.streamId === grid.tray.currentStreamId
            keyed: parent.index === grid.tray.keyIndex
            tapAction: function () { grid.choose(parent.streamId, parent.name, parent.icon) }
        }
    }
}
