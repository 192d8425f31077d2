import QtQuick
import Orvanel.Shared

// The loading rail of a Discovery body: the pulsing title bar and, where the rail's cards will
// be, their empty places, so the page shows its layout from its first frame. The places take no
// input: a click there opens nothing, and nothing there looks as if it would.
Item {
    id: rail

    // Where the rail's cards begin: below its title line and 14 of room.
    property real stripTop: 0
    property real cardWidth: 270
    property real posterHeight: 405

    implicitHeight: Math.max(16 + bar.height + 16, stripTop + posterHeight)
    height: implicitHeight

    RailLoadingBar {
        id: bar
        y: 16
        x: 0
    }

    Row {
        objectName: "discoveryCardPlaces"
        x: 28
        y: rail.stripTop
        spacing: 14

        Repeater {
            // As many as the width shows, the last one cut.
            model: Math.max(1, Math.ceil((rail.width - 28) / (rail.cardWidth + 14)))

            Rectangle {
                width: rail.cardWidth
                height: rail.posterHeight
                radius: AppTheme.borderRadius
                color: Qt.rgba(1, 1, 1, 0.02 + 0.04 * bar.t)
            }
        }
    }
}
