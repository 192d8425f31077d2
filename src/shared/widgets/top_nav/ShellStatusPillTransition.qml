import QtQuick

// Switches its pill when `key` changes: the old one fades out sliding right and up, the new one
// fades in to its place (220 ms). An absent pill is an empty box, so coming and going animate.
Item {
    id: switcher

    property string key
    // The pill of a key (a Component), or null for none.
    property var componentFor: function(key) { return null }
    readonly property Item current: loaderA.key === key ? loaderA.item : loaderB.item

    implicitWidth: Math.max(loaderA.shownWidth, loaderB.shownWidth)
    implicitHeight: Math.max(loaderA.shownHeight, loaderB.shownHeight)

    property bool useA: true
    onKeyChanged: swap()
    Component.onCompleted: loaderA.take(key, componentFor(key))

    function swap() {
        const incoming = useA ? loaderB : loaderA
        const outgoing = useA ? loaderA : loaderB
        useA = !useA
        outgoing.leave()
        incoming.take(key, componentFor(key))
    }

    component Slot: Loader {
        id: slot
        property string key
        objectName: key
        property bool entering: false
        readonly property real shownWidth: item && entering ? item.implicitWidth || item.width : 0
        readonly property real shownHeight: item && entering ? (item.implicitHeight || item.height) : 0
        anchors.right: parent.right
        opacity: entering ? 1 : 0
        transform: Translate {
            x: slot.entering ? 0 : 0.06 * slot.width
            y: slot.entering ? 0 : -0.12 * slot.height
            Behavior on x { NumberAnimation { duration: 220; easing.type: slot.entering ? Easing.OutCubic : Easing.InCubic } }
            Behavior on y { NumberAnimation { duration: 220; easing.type: slot.entering ? Easing.OutCubic : Easing.InCubic } }
        }
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: slot.entering ? Easing.OutCubic : Easing.InCubic } }
        function take(newKey, component) {
            key = newKey
            sourceComponent = component
            entering = true
        }
        function leave() {
            entering = false
            key = ""
        }
    }

    Slot { id: loaderA }
    Slot { id: loaderB }
}
