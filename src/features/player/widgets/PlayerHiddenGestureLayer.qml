import QtQuick
import Orvanel.Features.Player

// Empty while the chrome shows, so clicks reach it. While it is hidden: a tap shows the
// chrome; a double tap toggles full screen and then shows the chrome.
Item {
    id: layer

    required property PlayerScreenModel model

    objectName: "playerGestureLayer"

    PlayerTapArea {
        objectName: "playerGestureArea"
        anchors.fill: parent
        visible: !layer.model.controlsVisible
        onSingleTap: layer.model.showControlsBriefly()
        onDoubleTap: {
            layer.model.toggleFullscreen()
            layer.model.showControlsBriefly()
        }
    }

    // The mini player moves the window by this area.
    PlayerTapArea {
        anchors.fill: parent
        visible: !layer.model.controlsVisible && layer.model.miniPlayerActive
        dragsWindow: true
        onSingleTap: layer.model.showControlsBriefly()
    }
}
