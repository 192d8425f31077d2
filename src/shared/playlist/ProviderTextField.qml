import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared

// One input of the playlist form: the shared gated field with a floating label (inside the
// field while it is empty and unfocused, above its text otherwise), the hint once the label
// has floated, a leading icon and the message the host's validation gives under the input.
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
    readonly property bool floated: input.activeFocus || input.text.length > 0

    signal edited(string value)

    spacing: 4

    TvGatedTextField {
        id: input
        objectName: "input"
        Layout.fillWidth: true
        text: field.text
        enabled: field.enabled
        placeholderText: field.floated ? field.hint : ""
        echoMode: field.hidden ? TextInput.Password : TextInput.Normal
        keyboardType: field.keyboard
        leftPadding: 36
        rightPadding: 12
        topPadding: 20
        bottomPadding: 6
        font.pixelSize: 14
        color: AppTheme.text
        placeholderTextColor: AppTheme.textDim
        opacity: enabled ? 1 : 0.6
        Accessible.name: field.label
        background: Rectangle {
            implicitHeight: 52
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

        Text {
            id: floatingLabel
            objectName: "floatingLabel"
            x: input.leftPadding
            width: input.width - input.leftPadding - input.rightPadding
            y: field.floated ? 7 : (input.height - height) / 2
            text: field.label
            color: input.activeFocus ? AppTheme.accent : AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: field.floated ? 11 : 14
            elide: Text.ElideRight
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on font.pixelSize { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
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
