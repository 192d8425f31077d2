import QtQuick

// A full-size area telling a single tap from a double tap (the single tap waits for the
// double-tap interval). In the mini player it also moves the window with the pointer.
Item {
    id: area

    property bool dragsWindow: false

    signal singleTap()
    signal doubleTap()

    Timer {
        id: singleTapWait
        interval: 300
        onTriggered: area.singleTap()
    }

    TapHandler {
        onTapped: (eventPoint, button) => {
            if (tapCount >= 2) {
                singleTapWait.stop()
                area.doubleTap()
            } else {
                singleTapWait.restart()
            }
        }
    }

    DragHandler {
        enabled: area.dragsWindow
        target: null
        cursorShape: Qt.ClosedHandCursor
        onActiveChanged: if (active && area.Window.window) area.Window.window.startSystemMove()
    }
}
