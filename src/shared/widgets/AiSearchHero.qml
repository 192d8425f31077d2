import QtQuick
import Orvanel.Shared

// Wraps the AI search entry of the top bar and the screen's prompt bar as one element tagged
// "ai-search-entry": opening the screen grows the entry into the prompt bar, closing it shrinks
// the bar back into the entry. While it flies the element is a rounded box in the chrome colour
// with a violet border and the sparkle at its left.
Item {
    id: hero

    readonly property string tag: "ai-search-entry"
    // The prompt bar's side (else the top bar's entry).
    property bool target: false
    property real radius: 20
    default property alias content: holder.data
    readonly property bool flying: flight.running

    // The entry calls this as it opens the screen; the prompt bar as its screen closes.
    function launch() {
        if (hero.width <= 0 || hero.height <= 0)
            return
        const p = hero.mapToItem(null, 0, 0)
        AiSearchHeroFlight.launch(Qt.rect(p.x, p.y, hero.width, hero.height), !hero.target)
    }

    function fly(from) {
        const layer = hero.Window.window ? hero.Window.window.contentItem : null
        // A hidden side (the shell under another page) does not fly.
        if (!layer || from.width <= 0 || !hero.visible)
            return
        const to = hero.mapToItem(null, 0, 0)
        box.parent = layer
        box.fromRect = from
        box.toRect = Qt.rect(to.x, to.y, hero.width, hero.height)
        flight.restart()
    }

    Component.onCompleted: {
        if (hero.target)
            Qt.callLater(function() { hero.fly(AiSearchHeroFlight.take(true)) })
    }
    Component.onDestruction: if (hero.target) hero.launch()

    Connections {
        target: hero.target ? null : AiSearchHeroFlight
        function onReturning() {
            Qt.callLater(function() { hero.fly(AiSearchHeroFlight.take(false)) })
        }
    }

    Item {
        id: holder
        anchors.fill: parent
        opacity: flight.running ? 0 : 1
    }

    NumberAnimation {
        id: flight
        target: box
        property: "t"
        from: 0
        to: 1
        duration: 320
        onStopped: box.parent = hero
    }

    Rectangle {
        id: box
        objectName: "aiSearchHeroFlight"
        property real t: 0
        property rect fromRect: Qt.rect(0, 0, 0, 0)
        property rect toRect: Qt.rect(0, 0, 0, 0)
        // Ease-out cubic.
        readonly property real p: 1 - Math.pow(1 - t, 3)
        visible: flight.running
        z: 10000
        x: fromRect.x + (toRect.x - fromRect.x) * p
        y: fromRect.y + (toRect.y - fromRect.y) * p
        width: fromRect.width + (toRect.width - fromRect.width) * p
        height: fromRect.height + (toRect.height - fromRect.height) * p
        radius: Math.min(height / 2, 20 + 8 * p)
        color: AppTheme.chromeSurface(0.92, 0.55)
        border.width: 1
        border.color: Qt.rgba(0xC8 / 255, 0x6D / 255, 0xD7 / 255, 0.25 + 0.35 * p)

        MaterialIcon {
            x: Math.min(14, parent.width / 2 - 9)
            anchors.verticalCenter: parent.verticalCenter
            name: "auto_awesome"
            size: 18
            color: "#C86DD7"
        }
    }
}
