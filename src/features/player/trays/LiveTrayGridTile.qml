import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// One channel of the tray's grid: logo, name and programme line; the playing channel has a
// light border.
PlayerTvFocusable {
    id: tile

    required property PlayerScreenServices services
    required property var streamId
    required property string name
    required property string icon
    required property string currentProgram
    property bool current: false
    // Under the arrow keys: lit as under the pointer, with a faint outline.
    property bool keyed: false

    readonly property bool hasIcon: icon.trim().length > 0

    Rectangle {
        width: tile.width
        height: tile.height
        radius: 8
        objectName: tile.keyed ? "trayTileKeyed" : ""
        color: Qt.rgba(1, 1, 1, tile.hovered || tile.keyed ? 0.11 : 0.06)
        border.width: tile.current ? 2 : 1
        border.color: tile.current ? "#D6D6D6" : Qt.rgba(1, 1, 1, tile.keyed ? 0.5 : 0.08)
        Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }

        Item {
            id: logoArea
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: texts.top
            anchors.margins: 6

            Image {
                id: image
                anchors.fill: parent
                visible: tile.hasIcon && status === Image.Ready
                source: tile.hasIcon ? tile.icon : ""
                sourceSize.width: Math.ceil(width * 2)
                sourceSize.height: Math.ceil(height * 2)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
            }
            AppArtworkFallback {
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height)
                height: width
                visible: !image.visible
                icon: "live_tv"
                iconSize: 20
            }
        }

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6
            spacing: 2

            Text {
                objectName: "trayTileName"
                width: parent.width
                text: tile.name
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                lineHeight: 1.15
                elide: Text.ElideRight
            }
            LiveTrayGridProgramLabel {
                width: parent.width
                services: tile.services
                streamId: tile.streamId
                currentProgram: tile.currentProgram
            }
        }
    }
}
