import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Auth

// The forgot-password sheet: a modal bottom sheet with the e-mail form, then the neutral
// confirmation. Closing it (button, click outside, Escape) discards its state.
Popup {
    id: sheet

    property AuthServices services: null
    readonly property alias model: model

    objectName: "forgotPasswordSheet"
    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? parent.width : 0
    // Takes the height it needs, at most the window's.
    height: Math.min(parent ? parent.height : 0, topPadding + bottomPadding
        + (model.phase === ForgotPasswordModel.Success ? successView.implicitHeight : formView.implicitHeight))
    y: parent ? parent.height - height : 0
    padding: 0
    leftPadding: 24
    rightPadding: 24
    topPadding: 28
    bottomPadding: 28 + (Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0)

    onClosed: model.close()

    ForgotPasswordModel {
        id: model
        services: sheet.services
        email: emailField.text
    }

    background: Item {
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + 20
            radius: 20
            color: AppTheme.light ? "#FFFFFF" : "#141414"
        }
    }

    contentItem: Item {
        Column {
            id: formView
            objectName: "forgotForm"
            width: Math.min(parent.width, 520)
            anchors.horizontalCenter: parent.horizontalCenter
            visible: model.phase !== ForgotPasswordModel.Success

            Text {
                text: qsTr("Forgot password")
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Item { width: 1; height: 20 }
            Row {
                width: parent.width
                spacing: 8
                MaterialIcon { name: "mail_outline"; color: AppTheme.textMuted; anchors.top: parent.top; anchors.topMargin: 10 }
                TvGatedTextFormField {
                    id: emailField
                    objectName: "forgotEmailField"
                    width: parent.width - 28
                    placeholderText: qsTr("Email")
                    keyboardType: Qt.ImhEmailCharactersOnly
                    enabled: model.phase !== ForgotPasswordModel.Loading
                    errorText: model.emailError
                    autofocus: true
                }
            }
            Item { width: 1; height: 12; visible: model.errorText.length > 0 }
            Rectangle {
                visible: model.errorText.length > 0
                width: parent.width
                height: sheetError.implicitHeight + 24
                radius: AppTheme.borderRadius
                color: Qt.rgba(0.898, 0.282, 0.302, 0.10)
                Text {
                    id: sheetError
                    objectName: "forgotErrorText"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    wrapMode: Text.Wrap
                    text: model.errorText
                    color: Qt.rgba(0.898, 0.282, 0.302, 0.9)
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
            Item { width: 1; height: 20 }
            AuthFilledButton {
                objectName: "sendButton"
                width: parent.width
                text: qsTr("Send reset link")
                busy: model.phase === ForgotPasswordModel.Loading
                enabled: model.phase === ForgotPasswordModel.Idle
                onClicked: model.send()
            }
        }

        Column {
            id: successView
            objectName: "forgotSuccess"
            width: Math.min(parent.width, 520)
            anchors.horizontalCenter: parent.horizontalCenter
            visible: model.phase === ForgotPasswordModel.Success
            onVisibleChanged: if (visible) closeButton.forceActiveFocus()

            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "mark_email_read"
                size: 48
                color: AppTheme.text
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "forgotSuccessText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("If an account exists with this email, a link has been sent.")
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.5
            }
            Item { width: 1; height: 24 }
            AuthTextButton {
                id: closeButton
                objectName: "closeButton"
                width: parent.width
                height: 44
                text: qsTr("Close")
                onClicked: sheet.close()
            }
        }
    }
}
