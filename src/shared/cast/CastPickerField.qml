import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// A text field of the cast picker's manual form.
TextField {
    id: field
    height: 36
    color: AppTheme.text
    placeholderTextColor: AppTheme.textDim
    font.family: AppTheme.fontFamily
    font.pixelSize: 13
    selectByMouse: true
    activeFocusOnTab: true
    background: Rectangle {
        radius: AppTheme.borderRadius
        color: Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.06)
        border.color: field.activeFocus ? AppTheme.accent : Qt.rgba(1, 1, 1, 0.1)
    }
}
