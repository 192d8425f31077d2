import QtQuick
import Orvanel.Shared

// Drags the detail card sideways towards the neighbouring titles: the previews slide in beside
// it, and a long or fast enough drag steps. Translations follow the finger while dragging and
// animate only to settle.
Item {
    id: navigator

    property alias actions: swipe.actions
    property alias windowWidth: swipe.windowWidth
    default property alias card: current.data
    readonly property DetailSwipeNavigatorModel model: swipe

    DetailSwipeNavigatorModel { id: swipe }

    DetailNavigationPreview {
        objectName: "previousPreview"
        visible: swipe.showPrevious
        preview: swipe.actions ? swipe.actions.previousPreview : undefined
        pageWidth: swipe.pageWidth
        windowHeight: navigator.height
        anchors.centerIn: parent
        transform: Translate { x: swipe.previousX; Behavior on x { enabled: !swipe.dragging; NumberAnimation { duration: 190; easing.type: Easing.OutCubic } } }
        opacity: swipe.previewOpacity
        Behavior on opacity { enabled: !swipe.dragging; NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
        scale: swipe.previewScale
    }

    DetailNavigationPreview {
        objectName: "nextPreview"
        visible: swipe.showNext
        preview: swipe.actions ? swipe.actions.nextPreview : undefined
        pageWidth: swipe.pageWidth
        windowHeight: navigator.height
        anchors.centerIn: parent
        transform: Translate { x: swipe.nextX; Behavior on x { enabled: !swipe.dragging; NumberAnimation { duration: 190; easing.type: Easing.OutCubic } } }
        opacity: swipe.previewOpacity
        Behavior on opacity { enabled: !swipe.dragging; NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
        scale: swipe.previewScale
    }

    Item {
        id: current
        objectName: "currentDetail"
        width: navigator.width
        height: navigator.height
        transform: Translate {
            id: shift
            x: swipe.offset
            Behavior on x {
                enabled: !swipe.dragging
                NumberAnimation {
                    duration: 190
                    easing.type: Easing.OutCubic
                    onRunningChanged: if (!running) swipe.translationSettled()
                }
            }
        }
    }

    DragHandler {
        id: drag
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        property real lastX: 0
        onActiveChanged: {
            if (active) {
                lastX = centroid.position.x
                swipe.dragStart()
            } else {
                swipe.dragEnd(centroid.velocity.x)
            }
        }
        onCentroidChanged: {
            if (!active)
                return
            swipe.dragUpdate(centroid.position.x - lastX)
            lastX = centroid.position.x
        }
    }
}
