import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The tracks button of the bars (off while casting or without a choice to make) and its
// sheet with two tabs, Audio and Subtitles, which follow the engine's lists while open.
PlayerIconButton {
    id: button

    required property PlayerScreenModel model

    objectName: "playerTracksButton"
    icon: "closed_caption"
    size: 20
    buttonSize: 40
    action: tracksMenu.buttonEnabled ? function() { tracksSheet.tab = tracksMenu.initialTab; tracksSheet.open() } : null

    PlayerTracksMenu {
        id: tracksMenu
        services: button.model.services
        engine: button.model.engine
    }

    PlayerBottomSheet {
        id: tracksSheet
        objectName: "playerTracksSheet"
        // Same in every language.
        title: "Tracks"
        icon: "graphic_eq"
        handles: button.model.tvHandles
        sheetHeight: tracksSheet.parent ? tracksMenu.sheetHeight(tracksSheet.parent.width, tracksSheet.parent.height) : 400
        property int tab: 0

        Row {
            id: tabs
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 4 }
            height: 40
            Repeater {
                model: ["Audio", "Subtitles"]
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    readonly property bool current: tracksSheet.tab === index
                    objectName: "playerTracksTab" + index
                    width: tabs.width / 2
                    height: tabs.height
                    color: tabHover.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        color: parent.current ? "white" : Qt.rgba(1, 1, 1, 0.55)
                        font.pixelSize: 13
                        font.weight: parent.current ? Font.DemiBold : Font.Medium
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2.5
                        color: Qt.rgba(1, 1, 1, 0.55)
                        visible: parent.current
                    }
                    MouseArea {
                        id: tabHover
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: tracksSheet.tab = index
                    }
                }
            }
        }

        Item {
            anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom }

            ListView {
                objectName: "playerAudioTracks"
                anchors.fill: parent
                clip: true
                visible: tracksSheet.tab === 0 && count > 0
                model: tracksMenu.audioRows
                delegate: PlayerSubItem {
                    required property var modelData
                    required property int index
                    objectName: "playerAudioRow" + index
                    width: ListView.view.width
                    label: modelData.label
                    selected: modelData.selected
                    onTapped: { tracksMenu.pickAudio(index); tracksSheet.close() }
                }
            }
            ListView {
                objectName: "playerSubtitleTracks"
                anchors.fill: parent
                clip: true
                visible: tracksSheet.tab === 1 && count > 0
                model: tracksMenu.subtitleRows
                delegate: PlayerSubItem {
                    required property var modelData
                    required property int index
                    objectName: "playerSubtitleRow" + index
                    width: ListView.view.width
                    label: modelData.label
                    selected: modelData.selected
                    onTapped: { tracksMenu.pickSubtitle(index); tracksSheet.close() }
                }
            }
            Text {
                objectName: "playerTracksEmpty"
                anchors.fill: parent
                anchors.margins: 24
                visible: tracksSheet.tab === 0 ? tracksMenu.audioRows.length === 0 : tracksMenu.subtitleRows.length === 0
                text: tracksSheet.tab === 0 ? qsTr("No other audio track") : qsTr("No subtitles")
                color: Qt.rgba(1, 1, 1, 0.65)
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
            }
        }
    }
}
