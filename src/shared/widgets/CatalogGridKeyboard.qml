import QtQuick
import QtQuick.Controls

// The keyboard of a catalog grid whose top rows scroll under a sticky header: the arrows,
// Home, End, Page Up and Page Down move the current tile and scroll it clear of the header,
// Enter and Space open it. The grid takes the focus when it comes on show (unless a text
// field holds it); the ring around the current tile shows once a key moved it and the scroll
// bar shows while the keys scroll.
Item {
    id: keyboard

    required property GridView grid
    // The part of the view the sticky header covers, and the margin kept at the bottom.
    property real topInset: 0
    property real bottomInset: 0
    property bool ringShown: false
    // The current tile is to be opened.
    signal activated(int index)

    visible: false

    function columns() {
        return Math.max(1, Math.floor((grid.width + 0.5) / Math.max(1, grid.cellWidth)))
    }
    function rowsPerPage() {
        return Math.max(1, Math.floor((grid.height - topInset - bottomInset) / Math.max(1, grid.cellHeight)))
    }
    function minContentY() {
        return grid.originY - grid.topMargin
    }
    function maxContentY() {
        return Math.max(minContentY(), grid.originY + grid.contentHeight + grid.bottomMargin - grid.height)
    }
    function scrollTo(y) {
        scroll.stop()
        scroll.to = Math.max(minContentY(), Math.min(maxContentY(), y))
        scroll.start()
        const bar = grid.ScrollBar.vertical
        if (bar) {
            bar.active = true
            barTimer.restart()
        }
    }
    // Scrolls the view so that the tile at `index` shows whole below the header.
    function reveal(index) {
        const top = grid.originY + Math.floor(index / columns()) * grid.cellHeight
        const bottom = top + grid.cellHeight
        let y = grid.contentY
        if (top - y < topInset)
            y = top - topInset
        else if (bottom - y > grid.height - bottomInset)
            y = bottom - grid.height + bottomInset
        scrollTo(y)
    }
    function moveTo(index) {
        if (grid.count === 0)
            return
        const target = Math.max(0, Math.min(grid.count - 1, index))
        grid.currentIndex = target
        ringShown = true
        if (target === 0)
            scrollTo(minContentY())
        else if (target === grid.count - 1)
            scrollTo(maxContentY())
        else
            reveal(target)
    }
    // Answers whether the key was used.
    function handle(event) {
        if (grid.count === 0 || (event.modifiers & (Qt.AltModifier | Qt.ControlModifier | Qt.MetaModifier)))
            return false
        const current = Math.max(0, grid.currentIndex)
        const page = columns() * rowsPerPage()
        switch (event.key) {
        case Qt.Key_Left: moveTo(current - 1); return true
        case Qt.Key_Right: moveTo(current + 1); return true
        case Qt.Key_Up: moveTo(current - columns()); return true
        case Qt.Key_Down: moveTo(current + columns()); return true
        case Qt.Key_PageUp: moveTo(current - page); return true
        case Qt.Key_PageDown: moveTo(current + page); return true
        case Qt.Key_Home: moveTo(0); return true
        case Qt.Key_End: moveTo(grid.count - 1); return true
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            if (grid.currentIndex >= 0)
                keyboard.activated(grid.currentIndex)
            return true
        }
        return false
    }
    // Focus comes to the grid when it shows, unless the viewer is typing somewhere.
    function claimFocus() {
        if (!grid.visible)
            return
        const window = grid.Window.window
        const focused = window ? window.activeFocusItem : null
        if (focused && focused.cursorVisible !== undefined && focused !== grid)
            return
        grid.forceActiveFocus()
    }

    NumberAnimation {
        id: scroll
        target: keyboard.grid
        property: "contentY"
        duration: 160
        easing.type: Easing.OutCubic
    }
    Timer {
        id: barTimer
        interval: 900
        onTriggered: {
            const bar = keyboard.grid.ScrollBar.vertical
            if (bar && !keyboard.grid.moving)
                bar.active = false
        }
    }
    Connections {
        target: keyboard.grid
        function onVisibleChanged() { keyboard.claimFocus() }
        // A click or a drag is not the keyboard: the ring goes.
        function onMovementStarted() { keyboard.ringShown = false }
        function onCountChanged() { if (keyboard.grid.currentIndex >= keyboard.grid.count) keyboard.grid.currentIndex = 0 }
    }
    Component.onCompleted: Qt.callLater(function() { keyboard.claimFocus() })
}
