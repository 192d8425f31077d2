import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared
import Orvanel.Features.Settings

// The provider card: the summary (server, user, type, expiry, server status) with its edit
// button, then the link rows and the removal row.
Column {
    id: card

    required property SettingsServices services
    property bool removing: false
    property var editAction: null
    property var copyM3uAction: null
    property var copyApiAction: null
    property var removeAction: null
    readonly property ProviderCardModel model: cardModel

    objectName: "providerCard"
    spacing: SettingsStyle.fieldGap

    ProviderCardModel {
        id: cardModel
        services: card.services
        width: summary.width
    }

    SettingsCard {
        id: summary
        width: card.width

        Item {
            width: summary.width
            height: summaryLayout.implicitHeight + 30

            GridLayout {
                id: summaryLayout
                x: 16
                y: 14
                width: parent.width - 32
                columns: cardModel.editBeside ? 2 : 1
                columnSpacing: 16
                rowSpacing: 14

                Row {
                    Layout.fillWidth: true
                    spacing: SettingsStyle.inlineGap
                    SettingsIconBadge { icon: "dns" }
                    Column {
                        width: parent.width - SettingsStyle.iconBadgeSize - SettingsStyle.inlineGap
                        spacing: 6
                        Text {
                            text: qsTr("Current playlist")
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: SettingsStyle.titleFontSize
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "providerServerUrl"
                            width: parent.width
                            text: cardModel.serverUrl
                            color: AppTheme.textMuted
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            ProviderInfoChip {
                                objectName: "providerUserChip"
                                visible: cardModel.hasUser
                                icon: "person"
                                label: qsTr("User")
                                value: cardModel.userName
                            }
                            ProviderInfoChip {
                                objectName: "providerTypeChip"
                                icon: "link"
                                label: qsTr("Type")
                                value: cardModel.typeText
                            }
                            ProviderInfoChip {
                                objectName: "providerExpiryChip"
                                visible: cardModel.hasExpiry
                                icon: "event"
                                label: qsTr("Expiration")
                                value: cardModel.expiryText
                                accent: cardModel.hasExpiryAccent ? cardModel.expiryAccent : "transparent"
                            }
                            Rectangle {
                                id: statusChip
                                objectName: "serverStatusChip"
                                readonly property color tint: cardModel.statusColor
                                readonly property string text: cardModel.statusText
                                height: 26
                                width: statusRow.implicitWidth + 20
                                radius: height / 2
                                color: Qt.rgba(tint.r, tint.g, tint.b, 0.10)
                                border.width: 1
                                border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.25)
                                Row {
                                    id: statusRow
                                    anchors.centerIn: parent
                                    spacing: 6
                                    BusyIndicator {
                                        visible: cardModel.checking
                                        running: visible
                                        width: 12
                                        height: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Rectangle {
                                        visible: !cardModel.checking
                                        width: 8
                                        height: 8
                                        radius: 4
                                        color: statusChip.tint
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Text {
                                        objectName: "serverStatusText"
                                        text: statusChip.text
                                        color: statusChip.tint
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 11
                                        font.weight: Font.DemiBold
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    MaterialIcon {
                                        visible: !cardModel.checking
                                        name: "refresh"
                                        size: 11
                                        color: Qt.rgba(statusChip.tint.r, statusChip.tint.g, statusChip.tint.b, 0.6)
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: !cardModel.checking
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: cardModel.tapStatus()
                                }
                            }
                        }
                    }
                }

                SettingsOutlinedButton {
                    objectName: "editPlaylistButton"
                    Layout.alignment: cardModel.editBeside ? Qt.AlignTop | Qt.AlignRight : Qt.AlignLeft
                    text: qsTr("Edit playlist")
                    iconName: "edit"
                    onClicked: if (typeof card.editAction === "function") card.editAction()
                }
            }
        }
    }

    SettingsCard {
        width: card.width
        SettingsActionTile {
            objectName: "copyM3uRow"
            width: parent.width
            icon: "content_copy"
            title: qsTr("Copy M3U playlist URL")
            subtitle: qsTr("Uses the default live format set under Playback & Live TV.")
            tapHandler: card.copyM3uAction
            trailing: Component { MaterialIcon { name: "content_copy"; size: 20; color: AppTheme.textDim } }
        }
        SettingsDivider { }
        SettingsActionTile {
            objectName: "copyApiRow"
            width: parent.width
            icon: "api"
            title: qsTr("Copy Player API URL")
            subtitle: qsTr("For troubleshooting or external tools.")
            tapHandler: card.copyApiAction
            trailing: Component { MaterialIcon { name: "content_copy"; size: 20; color: AppTheme.textDim } }
        }
        SettingsDivider { }
        SettingsActionTile {
            objectName: "removePlaylistRow"
            width: parent.width
            icon: "playlist_remove"
            danger: true
            title: qsTr("Remove playlist")
            subtitle: qsTr("Remove this playlist from the current profile without signing out of OrvanelTV.")
            tapHandler: card.removing ? null : card.removeAction
            trailing: card.removing ? spinner : null
        }
    }

    Component {
        id: spinner
        BusyIndicator { width: 18; height: 18; running: true }
    }
}
