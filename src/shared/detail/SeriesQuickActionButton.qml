import QtQuick
import Orvanel.Shared

// A quick action of the series pane: a 40 px glass button that names itself in the caption
// while hovered.
GlassIconButton {
    id: button

    property string label
    property SeriesDetailPlaybackModel playback

    size: 40
    iconSize: 20
    onHoveredChanged: if (button.playback) button.playback.setActiveAction(button.label, button.hovered)
    // A button whose action changes under the pointer (the download finishing) renames the caption.
    onLabelChanged: if (button.playback && button.hovered) button.playback.setActiveAction(button.label, true)
    onVisibleChanged: if (button.playback && !button.visible) button.playback.setActiveAction(button.label, false)
}
