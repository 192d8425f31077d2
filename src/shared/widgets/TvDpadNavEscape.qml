import QtQuick

// The remote-control escape from grids of the TV layout; on the desktop it shows its child.
Item {
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
}
