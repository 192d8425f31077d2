import QtQuick
import Orvanel.Features.Player

// Empty while the chrome shows, so clicks reach it. While it is hidden: a tap shows the
// chrome; a double tap toggles full screen and then shows the chrome.
Item {
    id: gestureLayer

    required property PlayerScreenModel model

    objectName: "playerGestureLayer"

    PlayerTapArea {
        objectName: "playerGestureArea"
        anchors.fill: parent
        visible: !gestureLayer.model.controlsVisible
        onSingleTap: gestureLayer.model.showControlsBriefly()
        onDoubleTap: {
            gestureLayer.model.toggleFullscreen()
            gestureLayer.model.showControlsBriefly()
        }
    }

    // The mini player moves the window by this area.
    PlayerTapArea {
        anchors.fill: parent
        visible: !gestureLayer.model.controlsVisible && gestureLayer.model.miniPlayerActive
        dragsWindow: true
        onSingleTap: gestureLayer.model.showControlsBriefly()
    }
}
