import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Profiles

// A yes-or-no question of a profile flow: Cancel, then the confirming button (red when it
// destroys something). Closing it without a button answers no.
Popup {
    id: dialog

    required property ProfileDialogPresenter presenter

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    modal: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (presenter.confirmOpen) presenter.answerConfirm(false)

    background: Rectangle {
        color: AppTheme.surface
        radius: AppTheme.borderRadiusLg
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    contentItem: Column {
        spacing: 14

        Text {
            objectName: "confirmTitle"
            width: parent.width
            text: dialog.presenter.confirmTitle
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }

        Text {
            objectName: "confirmBody"
            width: parent.width
            text: dialog.presenter.confirmBody
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
            lineHeight: 1.3
        }

        Row {
            anchors.right: parent.right
            spacing: 8

            ProfileDialogButton {
                objectName: "confirmCancel"
                text: qsTr("Cancel")
                onClicked: dialog.presenter.answerConfirm(false)
            }
            ProfileDialogButton {
                objectName: "confirmAccept"
                text: dialog.presenter.confirmLabel
                font.weight: Font.DemiBold
                textColor: dialog.presenter.confirmDestructive ? "#EF5350" : AppTheme.text
                onClicked: dialog.presenter.answerConfirm(true)
            }
        }
    }
}
