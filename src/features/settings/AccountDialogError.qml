import QtQuick
import Orvanel.Shared
import Orvanel.Features.Settings

// A dialog's failure text, in the red accent.
Text {
    objectName: "accountDialogError"
    visible: text.length > 0
    wrapMode: Text.Wrap
    color: SettingsStyle.dangerRed
    font.family: AppTheme.fontFamily
    font.pixelSize: 13
}
