import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The inside of a profile avatar: a built-in picture (a01..a12) clipped to an oval, the id as
// a text glyph, or a person icon.
Item {
    id: avatar

    property string avatarId
    property real textSize: 28
    property real iconSize: 28
    property real insets: 0

    readonly property alias kind: model.kind

    ProfileAvatarModel {
        id: model
        avatarId: avatar.avatarId
    }

    Item {
        anchors.fill: parent
        anchors.margins: avatar.insets

        Rectangle {
            id: ovalMask
            anchors.fill: parent
            radius: Math.min(width, height) / 2
            visible: false
        }

        Image {
            id: picture
            objectName: "avatarPicture"
            anchors.fill: parent
            visible: model.kind === ProfileAvatarModel.Picture
            source: visible ? model.picture : ""
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
            layer.enabled: visible
            layer.effect: OpacityMask {
                maskSource: ovalMask
            }
        }

        Text {
            objectName: "avatarGlyph"
            anchors.fill: parent
            visible: model.kind === ProfileAvatarModel.Glyph
            text: model.glyph
            font.family: AppTheme.fontFamily
            font.pixelSize: avatar.textSize
            lineHeight: 1.0
            fontSizeMode: Text.Fit
            minimumPixelSize: 6
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "white"
        }

        MaterialIcon {
            objectName: "avatarIcon"
            anchors.centerIn: parent
            visible: model.kind === ProfileAvatarModel.Icon
            name: "person"
            size: avatar.iconSize
            color: Qt.rgba(1, 1, 1, 0.72)
        }
    }
}
