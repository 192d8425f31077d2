import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// A password field of the account dialogs: a leading icon, the hidden text and an eye button
// that stays usable while the dialog is busy.
Row {
    id: row

    property string label
    property string icon: "lock_outline"
    property bool shown: false
    property bool busy: false
    property string errorText
    property alias text: field.text
    signal toggleShown()

    spacing: 8
    MaterialIcon { name: row.icon; color: AppTheme.textDim; anchors.top: parent.top; anchors.topMargin: 10 }
    TvGatedTextFormField {
        id: field
        objectName: row.objectName + "Input"
        width: row.width - 28 - 36
        placeholderText: row.label
        obscureText: !row.shown
        enabled: !row.busy
        errorText: row.errorText
    }
    Item {
        objectName: row.objectName + "Eye"
        width: 28
        height: 36
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: row.shown ? qsTr("Hide password") : qsTr("Show password")
        MaterialIcon {
            anchors.centerIn: parent
            name: row.shown ? "visibility_off" : "visibility"
            color: AppTheme.textDim
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: row.toggleShown()
        }
        Keys.onSpacePressed: row.toggleShown()
    }
}
