import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared
import Orvanel.Features.Player

// The lines of the last cast attempt, already scrubbed of credentials: selectable, copied
// whole by "Copy" (the dialog stays open). The texts are the same in every language.
Popup {
    id: dialog

    property string text
    // function(text): puts the text on the clipboard.
    property var copy: null

    objectName: "castDiagnosticDialog"
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(500, (parent ? parent.width : 500) - 40)
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 22
        color: Qt.rgba(0.09, 0.09, 0.11, 0.96)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }

    contentItem: ColumnLayout {
        spacing: 14

        Text {
            text: "Cast diagnostic"
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(300, body.implicitHeight + 8)
            clip: true

            TextArea {
                id: body
                objectName: "castDiagnosticText"
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                text: dialog.text.length > 0 ? dialog.text : "No diagnostic data."
                color: "white"
                font.family: "monospace"
                font.pixelSize: 12
                background: null
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            Button {
                objectName: "castDiagnosticCopy"
                text: "Copy"
                onClicked: if (typeof dialog.copy === "function") dialog.copy(dialog.text)
            }
            Button {
                objectName: "castDiagnosticClose"
                text: "Close"
                onClicked: dialog.close()
            }
        }
    }
}
