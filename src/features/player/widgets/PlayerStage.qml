import QtQuick
import Orvanel.Features.Player
import Orvanel.Shared

// Everything the player shows, stacked in one area, bottom to top: the video layer, the
// hidden gesture layer and the chrome gate with the overlay. Around it: the hover that shows
// the chrome (the pointer is hidden with it), the key focus of the stage, the mini player's
// clip and the focus handles for the controls.
PlayerTvHandlesScope {
    id: stage

    required property PlayerScreenModel model
    // Gets the key focus after the first frame.
    readonly property Item rootFocus: rootFocusItem

    objectName: "playerStage"
    handles: model.tvHandles

    MiniPlayerWindowClip {
        anchors.fill: parent
        active: stage.model.miniPlayerActive

        FocusScope {
            id: rootFocusItem
            objectName: "playerRootFocus"
            anchors.fill: parent
            focus: true
            // Key-down only: a held key acts once.
            Keys.onPressed: (event) => {
                if (!event.isAutoRepeat && trays.handleKey(event.key))
                    event.accepted = true
                else if (stage.model.onPlayerRootKey(event.key, event.isAutoRepeat))
                    event.accepted = true
            }

            // A downward notch opens the route's tray.
            WheelHandler {
                target: null
                onWheel: (event) => stage.model.onPlayerWheel(-event.angleDelta.y)
            }

            HoverHandler {
                cursorShape: stage.model.controlsVisible ? Qt.ArrowCursor : Qt.BlankCursor
                onPointChanged: stage.model.onMouseMove(point.scenePosition.x, point.scenePosition.y)
            }

            PlayerVideoLayer {
                id: videoLayer
                anchors.fill: parent
                model: stage.model
            }

            // The one blur of the video that every frosted control container shows.
            SharedBackdropBlur {
                id: videoBlur
                backdrop: videoLayer
                sigma: 24
            }

            PlayerHiddenGestureLayer {
                anchors.fill: parent
                model: stage.model
            }

            PlayerChromeGate {
                readonly property Item frostedBackdrop: videoBlur
                anchors.fill: parent
                chromeVisible: stage.model.controlsVisible

                PlayerOverlay {
                    anchors.fill: parent
                    model: stage.model
                    chromeVisible: stage.model.controlsVisible
                    panelBelow: videoLayer.issueShown
                }
            }

            SeekFeedbackIndicator {
                anchors.fill: parent
                model: stage.model
            }

            VodInterruptionNotice {
                anchors.fill: parent
                model: stage.model
            }

            PlayerTrays {
                id: trays
                anchors.fill: parent
                model: stage.model
                frostedBackdrop: videoBlur
            }
        }
    }
}
