import QtQuick

// The clickable, hoverable area of every player row and card. The remote-driven layout's
// focus is not used on the desktop: `focused` stays false and nothing takes focus by itself.
Item {
    id: focusable

    // function(): the tap action.
    property var tapAction: null
    property bool autofocus: false
    readonly property bool focusedForTv: false
    readonly property bool hovered: area.containsMouse
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (typeof focusable.tapAction === "function") focusable.tapAction()
    }
}
