import QtQuick

// The focus grid of the TV layout around a grid's scroll view. On the desktop layout it shows
// the view unchanged: no registry, no autofocus, no key handling.
Item {
    id: boundary

    default property alias content: holder.data
    property Flickable scrollView: null
    property int columnCount: 1
    property int itemCount: 0
    property Item upFocusNode: null
    property bool hasUpFocusNode: false
    property real focusedItemAlignment: 0.12

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
}
