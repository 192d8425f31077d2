import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// Signs this device in to the account service, or creates an account. Ends once with
// `done(accepted)`: true once the new session is stored.
AccountDialogFrame {
    id: dialog

    required property SettingsServices services
    readonly property BackendAuthDialogModel form: authForm
    signal done(bool accepted)

    objectName: "backendAuthDialog"
    heading: authForm.title
    onClosed: authForm.dismiss()

    BackendAuthDialogModel {
        id: authForm
        services: dialog.services
        email: emailField.text
        password: passwordField.text
        onFinished: accepted => {
            dialog.close()
            dialog.done(accepted)
        }
    }

    Row {
        width: 380
        spacing: 8
        MaterialIcon { name: "mail_outline"; color: AppTheme.textDim; anchors.top: parent.top; anchors.topMargin: 10 }
        TvGatedTextFormField {
            id: emailField
            objectName: "authEmailField"
            width: parent.width - 28
            placeholderText: qsTr("Email")
            keyboardType: Qt.ImhEmailCharactersOnly
            enabled: !authForm.busy
            errorText: authForm.emailError
            autofocus: true
        }
    }
    AccountPasswordField {
        id: passwordField
        objectName: "authPassword"
        width: 380
        label: qsTr("Password")
        shown: authForm.passwordShown
        busy: authForm.busy
        errorText: authForm.passwordError
        onToggleShown: authForm.togglePasswordShown()
    }
    AccountDialogError {
        width: 380
        text: authForm.errorText
    }
    AccountDialogTextButton {
        objectName: "authModeLink"
        text: authForm.modeLinkText
        enabled: !authForm.busy
        leftPadding: 0
        onClicked: authForm.toggleRegisterMode()
    }

    actions: [
        AccountDialogTextButton {
            objectName: "authCancel"
            text: qsTr("Cancel")
            enabled: !authForm.busy
            onClicked: authForm.dismiss()
        },
        AccountDialogSubmitButton {
            objectName: "authSubmit"
            text: authForm.submitLabel
            busy: authForm.busy
            onClicked: authForm.submit()
        }
    ]
}
