import QtQuick
import Orvanel.Shared

// A plain 20 px mark for the Google button: a ring with a "G".
Rectangle {
    width: 20
    height: 20
    radius: 10
    color: "transparent"
    border.width: 1.5
    border.color: AppTheme.text
    Text {
        anchors.centerIn: parent
        text: "G"
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Bold
    }
}
