import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// Send to TV's confirmation (Cancel and Send) and its help dialogs (one button).
Popup {
    id: dialog

    property string title
    property string body
    // Empty: the dialog has only the accepting button.
    property string cancelLabel: ""
    property string acceptLabel
    property var choice: null

    objectName: "sendToTvDialog"
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    modal: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: Qt.callLater(function() { if (dialog.choice) dialog.choice.dismiss() })

    function answer(value) {
        if (dialog.choice) dialog.choice.choose(value)
        dialog.close()
    }

    background: Rectangle {
        color: AppTheme.surface
        radius: AppTheme.borderRadiusLg
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    contentItem: Column {
        spacing: 14
        Text {
            objectName: "sendToTvDialogTitle"
            width: parent.width
            text: dialog.title
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: dialog.body
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
            lineHeight: 1.3
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            CastPickerButton {
                objectName: "sendToTvCancel"
                visible: dialog.cancelLabel !== ""
                label: dialog.cancelLabel
                onClicked: dialog.answer("")
            }
            CastPickerButton {
                objectName: "sendToTvAccept"
                filled: true
                label: dialog.acceptLabel
                onClicked: dialog.answer("accept")
            }
        }
    }
}
