import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Player

// A modal sheet over the player, rising from the bottom edge over the whole window width: a
// drag handle, a header with its icon, title and close button, then the content. When it
// closes, the player's handles show the controls again.
Popup {
    id: sheet

    property string title
    property string icon
    property real sheetHeight: 400
    // The player's focus handles; their sheet-closed hook runs after closing.
    property PlayerTvHandles handles
    default property alias content: body.data

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    width: parent ? parent.width : 0
    height: sheetHeight
    x: 0
    y: parent ? parent.height - height : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; to: sheet.parent ? sheet.parent.height - sheet.height : 0; duration: 180; easing.type: Easing.OutCubic } }

    onClosed: if (handles) handles.sheetClosed()

    background: Rectangle {
        color: Qt.rgba(0.07, 0.07, 0.08, 0.96)
        radius: 18
        border.color: Qt.rgba(1, 1, 1, 0.08)
        // Square bottom corners.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: Item {
        Rectangle {
            id: handle
            objectName: "playerSheetHandle"
            y: 10
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.22)
        }

        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: handle.bottom; topMargin: 12 }
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: 36

            MaterialIcon {
                id: headerIcon
                anchors.verticalCenter: parent.verticalCenter
                name: sheet.icon
                size: 18
                color: Qt.rgba(1, 1, 1, 0.85)
            }
            Text {
                objectName: "playerSheetTitle"
                anchors { left: headerIcon.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                text: sheet.title
                color: "white"
                font.pixelSize: 15
                font.weight: Font.Medium
            }
            PlayerIconButton {
                objectName: "playerSheetClose"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                icon: "close"
                size: 20
                buttonSize: 36
                action: function() { sheet.close() }
            }
        }

        Item {
            id: body
            anchors { left: parent.left; right: parent.right; top: header.bottom; topMargin: 8; bottom: parent.bottom }
        }
    }
}
