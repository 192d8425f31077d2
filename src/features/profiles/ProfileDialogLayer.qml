import QtQuick
import QtQuick.Controls
import Orvanel.Features.Profiles

// The modal dialogs of a profile page's flows: the editor and the confirmations. They open
// while the presenter holds a request; dismissing one answers no.
Item {
    id: layer

    required property ProfileDialogPresenter presenter

    ProfileEditorDialog {
        id: editor
        objectName: "profileEditorDialog"
        model: layer.presenter.editor
    }

    ProfileConfirmDialog {
        id: confirm
        objectName: "profileConfirmDialog"
        presenter: layer.presenter
    }

    Connections {
        target: layer.presenter
        function onEditorChanged() {
            if (layer.presenter.editor)
                editor.open()
            else
                editor.close()
        }
        function onConfirmChanged() {
            if (layer.presenter.confirmOpen)
                confirm.open()
            else
                confirm.close()
        }
    }
}
