import QtQuick
import QtQuick.Controls
import Orvanel.Features.Player

// The on-demand timeline: a thin pill drawn here, under an invisible slider that takes the
// pointer and reports the drag. The pill grows while the mouse is over it.
Item {
    id: timeline

    required property VodBottomBarState bar
    property real trackHeight: hover.hovered ? 15 : 8.2
    Behavior on trackHeight { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    readonly property real shownTrackHeight: Math.max(8.2, trackHeight)

    objectName: "vodTimeline"
    implicitHeight: Math.max(24, shownTrackHeight + 10)
    LayoutMirroring.enabled: false

    HoverHandler { id: hover }

    Rectangle {
        objectName: "vodTimelineTrack"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: timeline.shownTrackHeight
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.24)

        Rectangle {
            objectName: "vodTimelineFill"
            anchors.verticalCenter: parent.verticalCenter
            visible: timeline.bar.visualFraction > 0
            width: parent.width * timeline.bar.visualFraction
            height: parent.height
            Behavior on height { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
            radius: height / 2
            color: "white"
        }
    }

    Slider {
        id: slider
        objectName: "vodTimelineSlider"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: Math.max(18, timeline.shownTrackHeight + 6)
        padding: 0
        // A click or drag must leave the keys with the player: its arrows skip, they do not
        // move the slider by a tenth of the film.
        focusPolicy: Qt.NoFocus
        from: 0
        to: 1
        value: timeline.bar.fraction
        background: Item {}
        handle: Item {}
        onPressedChanged: pressed ? timeline.bar.dragStart(position) : timeline.bar.dragEnd(position)
        onMoved: timeline.bar.dragChange(position)
    }
}
