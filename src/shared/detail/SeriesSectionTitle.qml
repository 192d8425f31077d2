import QtQuick

// A section title of the series pane.
Text {
    color: "white"
    font.weight: Font.Medium
    font.pixelSize: 14
}
