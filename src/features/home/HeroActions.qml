import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Home

// "Watch" (or "Not ready yet" while the catalog is prepared, still playing) and the round
// "Details" button. Tab moves from the first to the second.
Row {
    id: actions

    property bool isPreparing: false
    property real windowWidth: 1280
    readonly property real buttonHeight: HomeHeroSizes.actionHeight(windowWidth)

    signal play()
    signal details()

    spacing: 10

    AbstractButton {
        id: playButton
        objectName: "homeHeroWatch"
        height: actions.buttonHeight
        leftPadding: 20
        rightPadding: 20
        activeFocusOnTab: true
        text: actions.isPreparing ? qsTr("Not ready yet") : qsTr("Watch")
        Accessible.name: text
        onClicked: actions.play()

        background: Rectangle {
            radius: height / 2
            color: actions.isPreparing ? Qt.rgba(1, 1, 1, 0.16) : "white"
            opacity: playButton.down ? 0.85 : 1
            border.width: playButton.activeFocus ? 2 : 0
            border.color: AppTheme.accent
        }
        contentItem: Row {
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: actions.isPreparing ? "hourglass_empty" : "play_arrow"
                size: 20
                color: actions.isPreparing ? "white" : "black"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: playButton.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Bold
                color: actions.isPreparing ? "white" : "black"
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    AbstractButton {
        id: infoButton
        objectName: "homeHeroDetails"
        width: actions.buttonHeight
        height: actions.buttonHeight
        activeFocusOnTab: true
        Accessible.name: qsTr("Details")
        onClicked: actions.details()
        ToolTip.visible: infoHover.hovered
        ToolTip.delay: 500
        ToolTip.text: qsTr("Details")

        background: Rectangle {
            radius: width / 2
            color: Qt.rgba(1, 1, 1, infoButton.down ? 0.22 : 0.14)
            border.width: infoButton.activeFocus ? 2 : 1
            border.color: infoButton.activeFocus ? AppTheme.accent : Qt.rgba(1, 1, 1, 0.22)
        }
        contentItem: Item {
            MaterialIcon {
                anchors.centerIn: parent
                name: "info_outline"
                size: HomeHeroSizes.infoIconSize(infoButton.width)
                color: "white"
            }
        }
        HoverHandler { id: infoHover; cursorShape: Qt.PointingHandCursor }
    }
}
