import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Player

// The right end of the full bars: the outside player (live only), the cast button, Send to TV
// and picture-in-picture, in one frosted group.
BlurControlsContainer {
    id: group

    required property PlayerScreenModel model
    property bool showExternalPlayer: false
    property real iconSize: 20

    objectName: "secondaryCastPipBar"
    height: 56

    PlayerCastBar {
        id: castBar
        model: group.model
    }

    Row {
        spacing: 12

        PlayerIconButton {
            objectName: "externalPlayerButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: group.showExternalPlayer
            icon: "open_in_new"
            svgAsset: "assets/icons/player/player_externallink.svg"
            size: group.iconSize
            action: function () { ExternalPlayerActions.openInExternalPlayer(group, castBar.streamUrl) }
        }

        Item {
            objectName: "castButton"
            anchors.verticalCenter: parent.verticalCenter
            width: group.iconSize
            height: group.iconSize

            PlayerProgressRing {
                objectName: "castConnectingRing"
                anchors.centerIn: parent
                diameter: group.iconSize
                visible: castBar.connecting
            }
            PlayerIconButton {
                objectName: "castIconButton"
                anchors.centerIn: parent
                visible: !castBar.connecting
                icon: castBar.casting ? "cast_connected" : "cast"
                size: group.iconSize
                action: castBar.connecting ? null : function () { castBar.tapCast(group) }
            }
        }

        PlayerIconButton {
            objectName: "sendToTvButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "connected_tv"
            svgAsset: "assets/icons/player/player_sendtv.svg"
            size: group.iconSize
            action: function () { castBar.tapSendToTv(group) }
        }

        PlayerIconButton {
            objectName: "pictureInPictureButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "picture_in_picture_alt"
            size: group.iconSize
            action: function () { group.model.togglePictureInPicture() }
        }
    }
}
