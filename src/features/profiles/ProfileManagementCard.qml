import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// One profile's card: avatar, name and status chips, then the four actions. The card itself
// takes no clicks; it is emphasised while active or hovered.
Item {
    id: card

    // Black or white at `alpha`, following the appearance (read here, so bindings follow it).
    function mono(alpha) { return AppTheme.light ? Qt.rgba(0, 0, 0, alpha) : Qt.rgba(1, 1, 1, alpha) }

    required property string profileId
    required property string name
    required property color accentColor
    required property string emoji
    required property bool active
    required property var chips

    readonly property bool hovered: hover.hovered
    readonly property bool emphasised: active || hovered
    readonly property color red: "#EF5350"

    signal playlistClicked()
    signal editClicked()
    signal resetClicked()
    signal deleteClicked()

    objectName: "profileCard_" + profileId
    height: Math.max(204, body.implicitHeight + 40)

    HoverHandler { id: hover }

    DropShadow {
        anchors.fill: frame
        source: frame
        visible: card.emphasised
        verticalOffset: 10
        radius: card.active ? 26 : 18
        samples: 33
        color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, card.active ? 0.18 : 0.10)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: AppTheme.borderRadiusLg
        color: AppTheme.surface
        border.width: 1
        border.color: card.active ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.46)
                                  : card.mono(card.hovered ? 0.17 : 0.09)
        Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: !card.active
            color: card.mono(card.hovered ? 0.07 : 0.042)
            Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: card.active
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.28) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }

    Column {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 20

        Row {
            width: parent.width
            spacing: 14

            Rectangle {
                width: 62
                height: 62
                radius: 31
                color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, card.emphasised ? 0.44 : 0.32)
                border.width: card.emphasised ? 1.5 : 1
                border.color: card.mono(card.emphasised ? 0.7 : 0.25)
                layer.enabled: card.emphasised
                layer.effect: Glow {
                    radius: 10
                    samples: 21
                    color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.45)
                }
                ProfileAvatarContent {
                    anchors.fill: parent
                    insets: 3
                    avatarId: card.emoji
                    textSize: 30
                    iconSize: 28
                }
            }

            Column {
                width: parent.width - 62 - 14
                spacing: 8
                Text {
                    objectName: "cardName"
                    width: parent.width
                    text: card.name
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Flow {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: card.chips
                        delegate: Rectangle {
                            required property string modelData
                            readonly property bool highlighted: modelData !== "noPlaylist"
                            objectName: "chip_" + modelData
                            width: chipRow.implicitWidth + 16
                            height: 26
                            radius: 13
                            color: highlighted ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.18)
                                               : card.mono(0.06)
                            border.color: highlighted ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.30)
                                                      : card.mono(0.10)
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 5
                                MaterialIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    size: 14
                                    name: modelData === "watching" ? "check"
                                        : modelData === "playlist" ? "playlist_add_check" : "playlist_remove"
                                    color: highlighted ? AppTheme.text : AppTheme.textMuted
                                }
                                Text {
                                    objectName: "chipLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData === "watching" ? qsTr("Watching")
                                        : modelData === "playlist" ? qsTr("Playlist configured") : qsTr("No playlist yet")
                                    color: highlighted ? AppTheme.text : AppTheme.textMuted
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                }
            }
        }

        Flow {
            width: parent.width
            spacing: 8
            ProfileCardActionButton {
                objectName: "actionPlaylist"
                iconName: "playlist_play"
                label: qsTr("Playlist")
                onClicked: card.playlistClicked()
            }
            ProfileCardActionButton {
                objectName: "actionEdit"
                iconName: "edit"
                label: qsTr("Edit profile")
                onClicked: card.editClicked()
            }
            ProfileCardActionButton {
                objectName: "actionReset"
                iconName: "cleaning_services"
                label: qsTr("Reset profile")
                destructive: true
                onClicked: card.resetClicked()
            }
            ProfileCardActionButton {
                objectName: "actionDelete"
                iconName: "delete"
                label: qsTr("Delete profile")
                destructive: true
                onClicked: card.deleteClicked()
            }
        }
    }
}
