import QtQuick
import Orvanel.Shared

// A pill of the provider summary: an icon, "label: " and the value; an accent tints it.
Rectangle {
    id: chip

    property string icon
    property string label
    property string value
    property color accent: "transparent"
    readonly property bool accented: accent.a > 0
    readonly property color ink: accented ? accent : AppTheme.textMuted

    height: 26
    width: Math.min(260, row.implicitWidth + 20)
    radius: height / 2
    color: accented ? Qt.rgba(accent.r, accent.g, accent.b, 0.10) : AppTheme.monoOverlay(0.05)
    border.width: 1
    border.color: accented ? Qt.rgba(accent.r, accent.g, accent.b, 0.24) : AppTheme.monoOverlay(0.10)

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        MaterialIcon { name: chip.icon; size: 14; color: chip.ink; anchors.verticalCenter: parent.verticalCenter }
        Text {
            id: labelText
            text: chip.label + ": "
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "chipValue"
            width: Math.min(implicitWidth, 260 - 20 - 14 - 10 - labelText.implicitWidth)
            text: chip.value
            elide: Text.ElideRight
            color: chip.accented ? chip.accent : AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
