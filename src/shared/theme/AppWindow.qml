import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The application's window: the toolkit's standard controls inside it (and in its popups)
// take the theme's palette and font, in both appearances.
ApplicationWindow {
    id: window

    readonly property var controlColors: AppTheme.currentTheme.controls

    color: AppTheme.background
    font: AppTheme.currentTheme.controlsFont

    palette.window: controlColors.window
    palette.windowText: controlColors.windowText
    palette.base: controlColors.base
    palette.alternateBase: controlColors.alternateBase
    palette.text: controlColors.text
    palette.placeholderText: controlColors.placeholderText
    palette.button: controlColors.button
    palette.buttonText: controlColors.buttonText
    palette.brightText: controlColors.brightText
    palette.highlight: controlColors.highlight
    palette.highlightedText: controlColors.highlightedText
    palette.light: controlColors.light
    palette.midlight: controlColors.midlight
    palette.mid: controlColors.mid
    palette.dark: controlColors.dark
    palette.shadow: controlColors.shadow
    palette.toolTipBase: controlColors.toolTipBase
    palette.toolTipText: controlColors.toolTipText
    palette.link: controlColors.link
}
