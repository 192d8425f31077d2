import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// Shown instead of the video while a cast plays: "Casting to <device>" and the title, or one
// short line when the stage is lower than 220.
Rectangle {
    id: castLayer

    required property PlayerScreenModel model
    readonly property bool compact: PlayerChromeLayout.compact(width, height)

    objectName: "castingLayer"
    color: "black"

    Column {
        objectName: "castingNotice"
        visible: castLayer.height >= 220
        anchors.centerIn: parent
        width: Math.min(520, castLayer.width - 64)
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: castLayer.compact ? 92 : 112
            height: width
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.08)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.16)
            MaterialIcon {
                anchors.centerIn: parent
                name: "cast_connected"
                size: castLayer.compact ? 42 : 52
                color: "white"
            }
        }
        Item { width: 1; height: 20 }
        Text {
            objectName: "castingLabel"
            width: parent.width
            text: castLayer.model.castingLabel
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: castLayer.compact ? 18 : 22
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "castingTitle"
            width: parent.width
            text: castLayer.model.stateTitle
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: AppTheme.fontFamily
            font.pixelSize: castLayer.compact ? 13 : 15
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    Row {
        visible: castLayer.height < 220
        anchors.centerIn: parent
        width: Math.min(implicitWidth, castLayer.width - 24)
        spacing: 8
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "cast_connected"
            size: 18
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, castLayer.width - 50)
            text: castLayer.model.castingLabel
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
