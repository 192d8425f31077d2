import QtQuick
import Orvanel.Features.Player

// The top bar: the back button and, once something plays, the title.
Item {
    id: bar

    required property PlayerScreenModel model
    property real topInset: 0
    // The chrome's size decides between the full and the compact layout.
    property real windowWidth: width
    property real windowHeight: height

    objectName: "playerTopBar"
    height: 52 + topInset

    Row {
        id: row
        x: PlayerChromeLayout.horizontalInset(bar.windowWidth, bar.windowHeight)
        y: bar.topInset
        width: bar.width - 2 * x
        height: 52
        spacing: 12

        PlayerIconButton {
            id: back
            objectName: "playerBackButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "arrow_back_ios_new"
            size: 22
            buttonSize: PlayerChromeLayout.compact(bar.windowWidth, bar.windowHeight) ? 40 : 0
            action: function () { bar.model.goBack() }
        }

        PlayerHeaderTitle {
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.model.hasPlayerState
            width: row.width - back.width - row.spacing
            model: bar.model
        }
    }
}
