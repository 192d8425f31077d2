import QtQuick

// Holds the overlay mounted while the chrome is hidden, but then it takes no pointer input,
// no focus and is left out of the accessibility tree; the overlay's own fade hides it.
Item {
    id: gate

    property bool chromeVisible: true
    default property alias content: holder.data

    objectName: "playerChromeGate"

    Item {
        id: holder
        anchors.fill: parent
        enabled: gate.chromeVisible
        Accessible.ignored: !gate.chromeVisible
    }
}
