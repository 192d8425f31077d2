import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The top bar's search: a 36 px button that widens to a 252 px field while hovered, focused,
// opened by a tap or holding text. Typed text is handed on 220 ms after the last change.
Item {
    id: control

    // The shell's text (its controller); written back by the shell with the caret at the end.
    property string controllerText
    signal handOn(string text)

    readonly property alias model: model
    readonly property alias field: field

    function replaceText(text) {
        field.text = text
        field.cursorPosition = text.length
        model.setControllerText(text)
    }

    width: model.width
    height: 36
    Behavior on width { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    clip: true

    NavSearchControlModel {
        id: model
        onHandOn: function(text) { control.handOn(text) }
        onFocusRequested: field.forceActiveFocus()
    }

    Component.onCompleted: {
        field.text = controllerText
        model.setControllerText(controllerText)
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: model.open ? Qt.IBeamCursor : Qt.PointingHandCursor
        onEntered: model.pointerEntered()
        onExited: model.pointerExited()
        onClicked: model.tapped()
    }

    NavSvgIcon {
        x: model.open ? 10 : (36 - 18) / 2
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/orvanel/assets/icons/navbar/search.svg"
        size: 18
        color: model.open ? AppTheme.textDim : AppTheme.textMuted
    }

    TextField {
        id: field
        objectName: "searchField"
        x: 10 + 18 + 8
        width: control.width - x - (clearButton.visible ? 30 : 10)
        anchors.verticalCenter: parent.verticalCenter
        visible: model.open
        placeholderText: qsTr("Search")
        placeholderTextColor: AppTheme.textDim
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.weight: Font.Medium
        font.pixelSize: 13
        background: null
        leftPadding: 0
        rightPadding: 0
        onTextEdited: model.edited(text)
        onActiveFocusChanged: model.focusChanged(activeFocus)
    }

    MaterialIcon {
        id: clearButton
        objectName: "searchClear"
        visible: model.open && field.text.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "close"
        size: 16
        color: AppTheme.textDim
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                field.text = ""
                model.clear()
            }
        }
    }
}
