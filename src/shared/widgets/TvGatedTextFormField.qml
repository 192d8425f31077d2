import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The text field inside a validated form: on the desktop layout a plain field, never
// read-only, with no submit handler. validate() shows the validator's message under it.
Item {
    id: formField

    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property Item focusNode: null
    property bool autofocus: false
    property bool obscureText: false
    property int keyboardType: Qt.ImhNone
    property color cursorColor: AppTheme.text
    // function(text): an error text, or null / "" when the text is valid.
    property var validator: null
    // TV layout only.
    property var tvNavigateAction: null

    property string errorText: ""
    readonly property alias field: input
    readonly property bool editing: gate.editing

    // Runs the validator; true when the text is valid.
    function validate() {
        const message = typeof validator === "function" ? validator(input.text) : null
        errorText = message ? String(message) : ""
        return errorText.length === 0
    }

    implicitWidth: input.implicitWidth
    implicitHeight: input.implicitHeight + (errorText.length > 0 ? error.implicitHeight + 4 : 0)

    TextField {
        id: input
        width: parent.width
        focus: formField.autofocus
        enabled: formField.enabled
        echoMode: formField.obscureText ? TextInput.Password : TextInput.Normal
        inputMethodHints: formField.keyboardType
        selectByMouse: true
        font.family: AppTheme.fontFamily
        cursorDelegate: Rectangle {
            width: 1
            color: formField.cursorColor
            visible: input.cursorVisible
        }
        Component.onCompleted: if (formField.autofocus) forceActiveFocus()
    }

    Text {
        id: error
        objectName: "validationMessage"
        visible: formField.errorText.length > 0
        anchors.top: input.bottom
        anchors.topMargin: 4
        width: parent.width
        text: formField.errorText
        color: "#E5484D"
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    TvGatedTextInput {
        id: gate
        focusNode: formField.focusNode
        ownNode: input
        locked: !formField.enabled
    }
}
