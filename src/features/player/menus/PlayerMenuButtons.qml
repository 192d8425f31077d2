import QtQuick
import Orvanel.Features.Player

// The source and tracks buttons, side by side, for the bottom bars.
Row {
    id: buttons

    required property PlayerScreenModel model

    objectName: "playerMenuButtons"
    spacing: 4
    visible: model.hasPlayerState

    PlaybackSourceMenuButton { model: buttons.model }
    TracksMenuButton { model: buttons.model }
}
