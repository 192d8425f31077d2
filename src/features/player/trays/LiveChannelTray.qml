import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared
import Orvanel.Features.Player

// The tray for zapping while a live channel plays: a dimmed scrim (a click on it closes), and
// at the bottom a panel with the header and zap-mode selector, the category chips with their
// counts, and the channels as a grid or a guide. Picking a channel hands it to the screen.
Item {
    id: channelTray

    required property PlayerScreenServices services
    // The player route's id; a channel is current only when it is an integer.
    property string routeId
    // function(): asks the screen to close the channelTray.
    property var close: null
    // function(streamId, name, icon)
    property var choose: null

    readonly property alias model: trayModel

    objectName: "liveChannelTray"

    LiveChannelTrayModel {
        id: trayModel
        services: channelTray.services
        routeId: channelTray.routeId
    }

    function requestClose() {
        if (typeof channelTray.close === "function")
            channelTray.close()
    }
    function pick(streamId, name, icon) {
        if (typeof channelTray.choose === "function")
            channelTray.choose(streamId, name, icon)
    }
    // Up and Down walk the channels by rows, Left and Right along the grid's tiles, Enter plays
    // the one under the keys. Answers whether the key was taken; Up from the top row is left to
    // the player, which closes.
    function handleKey(key) {
        if (trayModel.bodyState !== "channels")
            return false
        const columns = trayModel.zapMode === "grid" && listLoader.item ? listLoader.item.columns : 1
        if (key === Qt.Key_Up || key === Qt.Key_Down)
            return trayModel.moveKey(key === Qt.Key_Up ? -1 : 1, columns)
        if (key === Qt.Key_Left || key === Qt.Key_Right)
            return trayModel.moveKeyAcross(key === Qt.Key_Left ? -1 : 1, columns)
        if (key === Qt.Key_Return || key === Qt.Key_Enter) {
            const channel = trayModel.keyChannel()
            if (channel.streamId === undefined)
                return false
            pick(channel.streamId, channel.name, channel.icon)
            return true
        }
        return false
    }

    // The scrim: a click outside the panel closes the channelTray.
    Rectangle {
        objectName: "liveTrayScrim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea {
            anchors.fill: parent
            onClicked: channelTray.requestClose()
        }
    }

    Item {
        id: panel
        objectName: "liveTrayPanel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: PlayerTrayLayout.channelPanelHeight(channelTray.height)

        // Clicks inside the panel stay there.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        // The blur's shape: the panel with its rounded top corners.
        Item {
            id: panelMask
            anchors.fill: parent
            visible: false
            layer.enabled: true
            Rectangle { anchors.fill: parent; radius: 26; color: "black" }
            Rectangle { anchors.fill: parent; anchors.topMargin: 26; color: "black" }
        }
        TvAwareBackdropBlur {
            anchors.fill: parent
            sigma: 20
            layer.enabled: blurs
            layer.effect: OpacityMask { maskSource: panelMask }
        }
        Rectangle {
            anchors.fill: parent
            radius: 26
            color: Qt.rgba(0.04, 0.04, 0.04, 0.92)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.10)
            // Only the top corners are rounded.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
        }

        Column {
            id: top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 14
            spacing: 10

            // Header: title, zap mode and close.
            Item {
                width: parent.width
                height: 36

                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.right: modes.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Live TV")
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    id: modes
                    anchors.right: closeButton.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4

                    Repeater {
                        model: ["grid", "guide"]
                        delegate: GlassPill {
                            required property string modelData
                            objectName: "liveTrayMode_" + modelData
                            height: 32
                            overMedia: true
                            label: PlayerTrayLayout.zapModeLabel(modelData, AppL10n.localeName)
                            selected: trayModel.zapMode === modelData
                            onTapped: trayModel.zapMode = modelData
                        }
                    }
                }
                PlayerIconButton {
                    id: closeButton
                    objectName: "liveTrayClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "close"
                    size: 20
                    buttonSize: 36
                    action: function () { channelTray.requestClose() }
                }
            }

            // The category chips.
            Item {
                width: parent.width
                height: 36

                Text {
                    objectName: "liveTrayCategoriesUnavailable"
                    visible: trayModel.categoriesState === "error"
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Categories unavailable")
                    color: "#9E9E9E"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
                ListView {
                    id: chipList
                    objectName: "liveTrayChips"
                    visible: trayModel.categoriesState !== "error"
                    anchors.fill: parent
                    leftMargin: 16
                    rightMargin: 16
                    orientation: ListView.Horizontal
                    spacing: 6
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: trayModel.chips
                    delegate: GlassPill {
                        required property var modelData
                        readonly property string name: modelData.kind === "all" ? qsTr("All")
                            : modelData.kind === "favorites" ? qsTr("Favorites") : modelData.label
                        objectName: "liveTrayChip_" + modelData.kind + "_" + modelData.id
                        height: 34
                        overMedia: true
                        label: modelData.count >= 0 ? name + "  " + modelData.count : name
                        selected: trayModel.selectedId === modelData.id
                        onTapped: trayModel.select(modelData.id)
                    }
                    WheelHandler {
                        target: null
                        onWheel: (event) => {
                            const delta = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
                            const maximum = Math.max(chipList.originX - chipList.leftMargin,
                                chipList.originX + chipList.contentWidth + chipList.rightMargin - chipList.width)
                            chipList.contentX = Math.max(chipList.originX - chipList.leftMargin,
                                Math.min(maximum, chipList.contentX - delta))
                        }
                    }
                }
            }
        }

        // The channel area.
        Item {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: top.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom

            PlayerProgressRing {
                anchors.centerIn: parent
                visible: trayModel.bodyState === "loading"
                diameter: 28
            }
            AppStatusMessage {
                objectName: "liveTrayStatus"
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 32)
                visible: trayModel.bodyState === "error" || trayModel.bodyState === "empty"
                compact: true
                onDark: true
                icon: trayModel.bodyState === "error" ? "cloud_off" : "live_tv"
                title: trayModel.bodyState === "error" ? qsTr("Channels could not load") : qsTr("No channels found")
                message: trayModel.bodyState === "error" ? qsTr("Error: ") + trayModel.errorText
                    : trayModel.selectedId === "" ? qsTr("There are no live channels available to switch to.")
                    : qsTr("No channel in this category. Choose another category.")
            }
            Loader {
                id: listLoader
                anchors.fill: parent
                active: trayModel.bodyState === "channels"
                // A new list per mode: its own scroll position and signature.
                sourceComponent: trayModel.zapMode === "guide" ? guideView : gridView
            }
            Component {
                id: gridView
                LiveTrayGrid {
                    services: channelTray.services
                    tray: trayModel
                    choose: function (streamId, name, icon) { channelTray.pick(streamId, name, icon) }
                }
            }
            Component {
                id: guideView
                LiveTrayGuide {
                    services: channelTray.services
                    tray: trayModel
                    choose: function (streamId, name, icon) { channelTray.pick(streamId, name, icon) }
                }
            }
        }
    }
}
