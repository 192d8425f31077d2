import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The free-standing text field of every screen: on the desktop layout a plain single-line
// field. Its key handler sits on the focus node in use and passes every key on to the one it
// found there.
TextField {
    id: field

    // The node whose key handler chain the field joins; none: the field itself.
    property Item focusNode: null
    // Input method hints for the kind of text; plain text when none.
    property int keyboardType: Qt.ImhNone
    property int textInputAction: 0
    // function(text): called on submit; none: only the toolkit's default.
    property var submitAction: null
    // TV layout only.
    property var tvNavigateAction: null

    readonly property bool editing: gate.editing

    selectByMouse: true
    inputMethodHints: keyboardType
    font.family: AppTheme.fontFamily
    onAccepted: {
        if (typeof field.submitAction === "function")
            field.submitAction(field.text)
    }

    TvGatedTextInput {
        id: gate
        focusNode: field.focusNode
        ownNode: field
        locked: field.readOnly
    }
}
