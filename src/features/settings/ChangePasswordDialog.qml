import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// Changes the account's password. Ends once with `done(accepted)`: true once the service took
// the new password. Cancel stays usable while the request runs.
AccountDialogFrame {
    id: dialog

    required property SettingsServices services
    readonly property ChangePasswordDialogModel form: passwordForm
    signal done(bool accepted)

    objectName: "changePasswordDialog"
    heading: qsTr("Change password")
    onClosed: passwordForm.dismiss()

    ChangePasswordDialogModel {
        id: passwordForm
        services: dialog.services
        currentPassword: currentField.text
        newPassword: newField.text
        confirmation: confirmationField.text
        onFinished: accepted => {
            dialog.close()
            dialog.done(accepted)
        }
    }

    AccountPasswordField {
        id: currentField
        objectName: "currentPassword"
        width: 380
        label: qsTr("Current password")
        icon: "lock_outline"
        shown: passwordForm.currentShown
        busy: passwordForm.busy
        errorText: passwordForm.currentError
        onToggleShown: passwordForm.toggleShown(0)
    }
    AccountPasswordField {
        id: newField
        objectName: "newPassword"
        width: 380
        label: qsTr("New password")
        icon: "lock_reset"
        shown: passwordForm.newShown
        busy: passwordForm.busy
        errorText: passwordForm.newError
        onToggleShown: passwordForm.toggleShown(1)
    }
    AccountPasswordField {
        id: confirmationField
        objectName: "confirmPassword"
        width: 380
        label: qsTr("Confirm new password")
        icon: "lock"
        shown: passwordForm.confirmationShown
        busy: passwordForm.busy
        errorText: passwordForm.confirmationError
        onToggleShown: passwordForm.toggleShown(2)
    }
    AccountDialogError {
        width: 380
        text: passwordForm.errorText
    }

    actions: [
        AccountDialogTextButton {
            objectName: "changePasswordCancel"
            text: qsTr("Cancel")
            onClicked: passwordForm.dismiss()
        },
        AccountDialogSubmitButton {
            objectName: "changePasswordSave"
            text: qsTr("Save")
            busy: passwordForm.busy
            onClicked: passwordForm.submit()
        }
    ]
}
