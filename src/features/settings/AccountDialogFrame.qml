import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// The frame of the account card's dialogs: a modal card over a dimmed barrier, a title, the
// form and the actions. A click outside closes it with no result.
Dialog {
    id: frame

    property string heading
    property bool dangerTitle: false
    property real barrierOpacity: 0.42
    default property alias body: bodyColumn.data
    property alias actions: actionRow.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 24
    // Fixed: the wrapping title must not size the dialog it wraps in.
    width: 380 + 2 * padding
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, frame.barrierOpacity) }
    background: Rectangle {
        radius: AppTheme.borderRadius
        color: AppTheme.surface
        border.color: Qt.rgba(1, 1, 1, AppTheme.light ? 0 : 0.08)
    }
    header: Text {
        objectName: "accountDialogTitle"
        leftPadding: 24
        rightPadding: 24
        topPadding: 22
        text: frame.heading
        wrapMode: Text.Wrap
        color: frame.dangerTitle ? SettingsStyle.dangerRed : AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
    contentItem: Column {
        id: bodyColumn
        width: 380
        spacing: 14
    }
    footer: Item {
        implicitHeight: actionRow.implicitHeight + 24
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            spacing: 10
        }
    }
}
