import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared

// One input of the playlist form: a floating label, a hint, a leading icon and the message the
// host's validation gives under the input.
ColumnLayout {
    id: field

    property string label
    property string hint
    property string icon
    property bool hidden: false
    property int keyboard: Qt.ImhNone
    property string text
    property string errorText
    readonly property alias input: input

    signal edited(string value)

    spacing: 4

    Text {
        text: field.label
        color: AppTheme.textMuted
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
    }
    TextField {
        id: input
        objectName: "input"
        Layout.fillWidth: true
        text: field.text
        enabled: field.enabled
        placeholderText: field.hint
        echoMode: field.hidden ? TextInput.Password : TextInput.Normal
        inputMethodHints: field.keyboard
        selectByMouse: true
        leftPadding: 36
        font.family: AppTheme.fontFamily
        color: AppTheme.text
        placeholderTextColor: AppTheme.textDim
        opacity: enabled ? 1 : 0.6
        Accessible.name: field.label
        background: Rectangle {
            implicitHeight: 42
            radius: 12
            color: AppTheme.surface2
            border.width: input.activeFocus ? 1 : 0
            border.color: AppTheme.accent
        }
        onTextEdited: field.edited(text)
        MaterialIcon {
            name: field.icon
            size: 18
            color: AppTheme.textMuted
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Text {
        objectName: "validationMessage"
        visible: field.errorText.length > 0
        Layout.fillWidth: true
        text: field.errorText
        color: "#E5484D"
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
