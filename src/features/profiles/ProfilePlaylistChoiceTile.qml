import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// One playlist choice of the profile editor: icon, title and subtitle, and a check circle.
AbstractButton {
    id: tile

    property string iconName
    property string title
    property string subtitle
    property bool selected: false
    readonly property color mono: AppTheme.light ? "#000000" : "#FFFFFF"

    implicitHeight: row.implicitHeight + 22
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.checked: selected
    Accessible.name: title
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: SquircleShape {
        radius: AppTheme.borderRadiusSm
        color: Qt.rgba(tile.mono.r, tile.mono.g, tile.mono.b, tile.selected ? 0.10 : 0.045)
        borderColor: Qt.rgba(tile.mono.r, tile.mono.g, tile.mono.b,
                             tile.visualFocus ? 0.5 : (tile.selected ? 0.26 : 0.10))
        borderWidth: 1
    }

    contentItem: Item {
        Row {
            id: row
            x: 10
            y: 11
            width: parent.width - 20
            spacing: 11

            Rectangle {
                width: 36
                height: 36
                radius: 18
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(tile.mono.r, tile.mono.g, tile.mono.b, tile.selected ? 0.16 : 0.07)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: tile.iconName
                    size: 18
                    color: AppTheme.text
                    opacity: tile.selected ? 1 : 0.7
                }
            }

            Column {
                width: row.width - 36 - 24 - 2 * row.spacing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    width: parent.width
                    text: tile.title
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: tile.subtitle
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    lineHeight: 1.25
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
            }

            Rectangle {
                width: 24
                height: 24
                radius: 12
                anchors.verticalCenter: parent.verticalCenter
                color: tile.selected ? AppTheme.text : "transparent"
                border.width: tile.selected ? 0 : 1.5
                border.color: Qt.rgba(tile.mono.r, tile.mono.g, tile.mono.b, 0.35)
                Behavior on color { ColorAnimation { duration: 160 } }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: tile.selected
                    name: "check"
                    size: 16
                    color: AppTheme.surface
                }
            }
        }
    }
}
