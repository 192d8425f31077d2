import QtQuick

// The focus ring and glow of the TV layout. On the desktop layout it shows its child unchanged.
Item {
    id: highlight

    default property alias content: holder.data
    property real borderRadius: 22
    property real ringWidth: 2.5
    property real ringGap: 3
    property real glowRadius: 18
    property real glowSpread: 2
    readonly property bool focused: false

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
}
