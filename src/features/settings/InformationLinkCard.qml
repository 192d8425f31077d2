import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared
import Orvanel.Features.Settings

// A card of the information panel: a badge, the title over the description (and an optional
// selectable address), and an outlined button at the right.
SettingsCard {
    id: card

    property string title
    property string description
    property string address
    property string buttonText
    property string buttonIcon: "open_in_new"
    property string buttonObjectName
    property bool busy: false
    property Component badge
    signal activated()

    Item {
        width: card.width
        height: row.implicitHeight + 30
        RowLayout {
            id: row
            x: 16
            y: 14
            width: parent.width - 32
            spacing: SettingsStyle.inlineGap
            Loader {
                Layout.alignment: Qt.AlignTop
                sourceComponent: card.badge
            }
            Column {
                Layout.fillWidth: true
                spacing: SettingsStyle.smallGap
                Text {
                    width: parent.width
                    text: card.title
                    wrapMode: Text.Wrap
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: SettingsStyle.titleFontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    text: card.description
                    wrapMode: Text.Wrap
                    color: AppTheme.textDim
                    font.family: AppTheme.fontFamily
                    font.pixelSize: SettingsStyle.bodyFontSize
                }
                TextEdit {
                    objectName: card.buttonObjectName + "Address"
                    visible: card.address.length > 0
                    width: parent.width
                    text: card.address
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    color: AppTheme.text
                    selectionColor: AppTheme.monoOverlay(0.3)
                    font.family: AppTheme.fontFamily
                    font.pixelSize: SettingsStyle.bodyFontSize
                    font.weight: Font.DemiBold
                }
            }
            SettingsOutlinedButton {
                objectName: card.buttonObjectName
                Layout.alignment: Qt.AlignVCenter
                text: card.buttonText
                iconName: card.buttonIcon
                busy: card.busy
                enabled: !card.busy
                onClicked: card.activated()
            }
        }
    }
}
