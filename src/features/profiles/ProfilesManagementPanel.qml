import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared
import Orvanel.Features.Profiles

// The profile management panel: a header (standalone, or the short embedded one), then the
// grid of profile cards ending with the add card, or the empty state. It lays itself out from
// the width it is given and grows with its cards; the host scrolls it.
Item {
    id: panel

    required property ProfileScreenServices services
    property AppRouter router
    // True inside a host's own section: the short header without title, back or add button.
    property bool embedded: false
    // Run by the back button; none: the current route is popped.
    property var backAction: null
    readonly property ProfilesManagementModel model: pageModel

    objectName: "profilesManagementPanel"
    implicitHeight: column.implicitHeight

    ProfilesManagementModel {
        id: pageModel
        objectName: "profilesManagementModel"
        services: panel.services
        panelWidth: panel.width
        gridWidth: panel.width
    }

    readonly property color accent: pageModel.headerAccent
    readonly property string description:
        qsTr("Each profile has its own playlist, favorites, watch history, and continue watching.")

    Column {
        id: column
        width: panel.width
        spacing: pageModel.narrow ? 16 : 22

        // Standalone header: a card tinted with the accent.
        Rectangle {
            objectName: "profilesHeader"
            visible: !panel.embedded
            width: parent.width
            height: visible ? headerColumn.implicitHeight + 40 : 0
            radius: AppTheme.borderRadiusLg
            border.color: (AppTheme.light ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.08))
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(panel.accent.r, panel.accent.g, panel.accent.b, 0.18) }
                GradientStop { position: 1; color: AppTheme.surface }
            }

            Column {
                id: headerColumn
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 16

                RowLayout {
                    width: parent.width
                    spacing: 14

                    RoundButton {
                        objectName: "profilesBack"
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        Layout.alignment: Qt.AlignTop
                        radius: 12
                        flat: true
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Back")
                        contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppTheme.text }
                        onClicked: {
                            if (typeof panel.backAction === "function")
                                panel.backAction()
                            else if (panel.router)
                                panel.router.pop()
                        }
                    }

                    Column {
                        Layout.fillWidth: true
                        spacing: 6
                        Text {
                            width: parent.width
                            text: qsTr("Profiles")
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 24
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: panel.description
                            color: AppTheme.textMuted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                            maximumLineCount: pageModel.narrow ? 6 : 4
                            elide: Text.ElideRight
                        }
                    }

                    ProfilesPrimaryButton {
                        objectName: "headerAddProfile"
                        visible: !pageModel.narrow
                        Layout.alignment: Qt.AlignTop
                        onClicked: pageModel.addProfile()
                    }
                }

                ProfilesPrimaryButton {
                    objectName: "headerAddProfileNarrow"
                    visible: pageModel.narrow
                    width: parent.width
                    onClicked: pageModel.addProfile()
                }

                ProfilesCounters {
                    width: parent.width
                    accent: panel.accent
                    profileCount: pageModel.profileCount
                    playlistCount: pageModel.playlistCount
                    profileLabel: pageModel.profileCountLabel
                    playlistLabel: pageModel.playlistCountLabel
                }
            }
        }

        // Embedded header: the description and the counters.
        Column {
            visible: panel.embedded
            width: parent.width
            spacing: 14
            Text {
                width: parent.width
                text: panel.description
                color: AppTheme.textMuted
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: pageModel.narrow ? 6 : 4
                elide: Text.ElideRight
            }
            ProfilesCounters {
                width: parent.width
                accent: panel.accent
                profileCount: pageModel.profileCount
                playlistCount: pageModel.playlistCount
                profileLabel: pageModel.profileCountLabel
                playlistLabel: pageModel.playlistCountLabel
            }
        }

        // Empty state.
        Column {
            objectName: "profilesEmptyState"
            visible: pageModel.profileCount === 0
            width: parent.width
            spacing: 12
            topPadding: 24
            bottomPadding: 24
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "person_add"
                size: 44
                color: AppTheme.textMuted
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("New profile")
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Text {
                width: Math.min(parent.width, 460)
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: panel.description
                color: AppTheme.textMuted
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            ProfilesPrimaryButton {
                objectName: "emptyAddProfile"
                anchors.horizontalCenter: parent.horizontalCenter
                onClicked: pageModel.addProfile()
            }
        }

        // The grid: one card per listed profile, then the add card.
        Flow {
            objectName: "profilesGrid"
            visible: pageModel.profileCount > 0
            width: parent.width
            spacing: 14

            Repeater {
                model: pageModel.profiles
                delegate: ProfileManagementCard {
                    width: pageModel.cellWidth
                    onPlaylistClicked: pageModel.choosePlaylist(profileId)
                    onEditClicked: pageModel.editProfile(profileId)
                    onResetClicked: pageModel.resetProfile(profileId)
                    onDeleteClicked: pageModel.deleteProfile(profileId)
                }
            }

            AbstractButton {
                id: addCard
                objectName: "addProfileCard"
                width: pageModel.cellWidth
                height: 204
                hoverEnabled: true
                onClicked: pageModel.addProfile()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                background: Rectangle {
                    radius: AppTheme.borderRadiusLg
                    color: (AppTheme.light ? Qt.rgba(0, 0, 0, addCard.hovered ? 0.06 : 0.03) : Qt.rgba(1, 1, 1, addCard.hovered ? 0.06 : 0.03))
                    border.color: (AppTheme.light ? Qt.rgba(0, 0, 0, addCard.hovered ? 0.22 : 0.12) : Qt.rgba(1, 1, 1, addCard.hovered ? 0.22 : 0.12))
                    border.width: 1.5
                }
                contentItem: Column {
                    spacing: 10
                    topPadding: (addCard.height - implicitHeight) / 2
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 56
                        height: 56
                        radius: 28
                        color: (AppTheme.light ? Qt.rgba(0, 0, 0, 0.07) : Qt.rgba(1, 1, 1, 0.07))
                        border.color: (AppTheme.light ? Qt.rgba(0, 0, 0, 0.18) : Qt.rgba(1, 1, 1, 0.18))
                        MaterialIcon { anchors.centerIn: parent; name: "add"; size: 28; color: AppTheme.text }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Add profile")
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("New profile")
                        color: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                }
            }
        }
    }

    ProfileDialogLayer {
        anchors.fill: parent
        presenter: pageModel.dialogs
    }
}
