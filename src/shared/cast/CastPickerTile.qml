import QtQuick
import Orvanel.Shared

// One receiver of the cast picker: icon, name, host and port, chevron.
Rectangle {
    id: tile

    property string name
    property string address
    property bool connected: false

    signal clicked()

    height: 56
    radius: AppTheme.borderRadius
    color: Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, area.containsMouse ? 0.10 : 0.04)
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutCubic } }
    Accessible.role: Accessible.Button
    Accessible.name: name

    MaterialIcon {
        id: icon
        objectName: "castPickerDeviceIcon"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: tile.connected ? "cast_connected" : "cast"
        size: 22
        color: tile.connected ? AppTheme.accent : AppTheme.textMuted
    }
    Column {
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: tile.name
            elide: Text.ElideRight
            maximumLineCount: 1
            color: tile.connected ? AppTheme.text : Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.85)
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: tile.connected ? Font.Bold : Font.Medium
        }
        Text {
            width: parent.width
            text: tile.address
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }
    MaterialIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 20
        color: AppTheme.textMuted
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.clicked()
    }
}
