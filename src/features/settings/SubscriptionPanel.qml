import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared
import Orvanel.Features.Settings

// The "Profiles & playlists" panel: the profiles, the open profile's playlist (provider card
// or the missing-playlist card) and, with a playlist, its refresh and its schedule.
Column {
    id: panel

    required property SettingsServices services
    property AppRouter router
    property Component profilesPanel: null
    readonly property SubscriptionPanelModel model: panelModel

    objectName: "subscriptionPanel"
    spacing: SettingsStyle.sectionBlockGap

    SubscriptionPanelModel {
        id: panelModel
        services: panel.services
        router: panel.router
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Profiles")
        Loader {
            width: parent.width
            sourceComponent: panel.profilesPanel
            onLoaded: item.width = Qt.binding(function() { return width })
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Active profile playlist")

        Loader {
            width: parent.width
            active: panelModel.hasCredential
            visible: active
            sourceComponent: ProviderCard {
                services: panel.services
                removing: panelModel.removing
                editAction: function() { panelModel.editPlaylist(panel) }
                copyM3uAction: function() { panelModel.copyM3uUrl() }
                copyApiAction: function() { panelModel.copyPlayerApiUrl() }
                removeAction: function() { panelModel.removePlaylist() }
            }
            onLoaded: item.width = Qt.binding(function() { return width })
        }

        SettingsCard {
            objectName: "missingPlaylistCard"
            visible: !panelModel.hasCredential
            width: parent.width
            Item {
                width: parent.width
                height: missingRow.implicitHeight + 30
                RowLayout {
                    id: missingRow
                    x: 16
                    y: 14
                    width: parent.width - 32
                    spacing: SettingsStyle.inlineGap
                    SettingsIconBadge { icon: "playlist_add"; Layout.alignment: Qt.AlignTop }
                    Column {
                        Layout.fillWidth: true
                        spacing: SettingsStyle.smallGap
                        Text {
                            width: parent.width
                            text: qsTr("No playlist yet")
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: SettingsStyle.titleFontSize
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: parent.width
                            text: qsTr("Add a playlist to this profile to enable live TV, movies and series.")
                            wrapMode: Text.Wrap
                            color: AppTheme.textDim
                            font.family: AppTheme.fontFamily
                            font.pixelSize: SettingsStyle.bodyFontSize
                        }
                    }
                    SettingsOutlinedButton {
                        objectName: "addPlaylistButton"
                        text: qsTr("Add playlist")
                        iconName: "playlist_add"
                        onClicked: panelModel.addPlaylist(panel)
                    }
                }
            }
        }
    }

    SettingsSection {
        objectName: "refreshSection"
        visible: panelModel.hasCredential
        width: panel.width
        title: qsTr("Refresh")

        SettingsCard {
            width: parent.width
            Item {
                id: refreshRow
                width: parent.width
                height: refreshColumn.implicitHeight + 30
                Column {
                    id: refreshColumn
                    x: 16
                    y: 14
                    width: parent.width - 32
                    spacing: 12
                    GridLayout {
                        width: parent.width
                        columns: refreshRow.width >= 620 ? 2 : 1
                        columnSpacing: 16
                        rowSpacing: 12
                        Row {
                            Layout.fillWidth: true
                            spacing: SettingsStyle.inlineGap
                            SettingsIconBadge { icon: "sync" }
                            Column {
                                width: parent.width - SettingsStyle.iconBadgeSize - SettingsStyle.inlineGap
                                spacing: SettingsStyle.smallGap
                                Text {
                                    width: parent.width
                                    text: qsTr("Refresh playlist")
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: SettingsStyle.titleFontSize
                                    font.weight: Font.DemiBold
                                }
                                Text {
                                    width: parent.width
                                    text: qsTr("Reload movies, series, and channels from the active profile playlist.")
                                    wrapMode: Text.Wrap
                                    color: AppTheme.textDim
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: SettingsStyle.bodyFontSize
                                }
                            }
                        }
                        SettingsOutlinedButton {
                            objectName: "refreshNowButton"
                            text: qsTr("Refresh now")
                            iconName: "sync"
                            busy: panelModel.refreshing
                            enabled: !panelModel.refreshing
                            onClicked: panelModel.refreshNow()
                        }
                    }
                    Column {
                        objectName: "refreshProgress"
                        visible: panelModel.refreshing
                        width: parent.width
                        spacing: 8
                        ProgressBar {
                            id: bar
                            width: parent.width
                            height: 5
                            from: 0
                            to: 1
                            indeterminate: panelModel.progress < 0
                            value: Math.max(0, panelModel.progress)
                        }
                        Text {
                            objectName: "refreshProgressText"
                            width: parent.width
                            text: panelModel.progressText
                            color: AppTheme.textMuted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Medium
                        }
                        SettingsOutlinedButton {
                            objectName: "cancelRefreshButton"
                            text: qsTr("Cancel refresh")
                            iconName: "close"
                            danger: true
                            onClicked: panelModel.cancelRefresh()
                        }
                    }
                }
            }
            SettingsDivider { }
            Item {
                id: scheduleRow
                width: parent.width
                height: scheduleGrid.implicitHeight + 30
                GridLayout {
                    id: scheduleGrid
                    x: 16
                    y: 14
                    width: parent.width - 32
                    columns: scheduleRow.width >= 700 ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 12
                    Row {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: SettingsStyle.inlineGap
                        SettingsIconBadge { icon: "schedule" }
                        Column {
                            width: parent.width - SettingsStyle.iconBadgeSize - SettingsStyle.inlineGap
                            spacing: SettingsStyle.smallGap
                            Text {
                                width: parent.width
                                text: qsTr("Automatic playlist refresh")
                                wrapMode: Text.Wrap
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: SettingsStyle.titleFontSize
                                font.weight: Font.DemiBold
                            }
                            Text {
                                width: parent.width
                                text: qsTr("Cached content opens immediately; updates run in the background for this profile.")
                                wrapMode: Text.Wrap
                                color: AppTheme.textDim
                                font.family: AppTheme.fontFamily
                                font.pixelSize: SettingsStyle.bodyFontSize
                            }
                        }
                    }
                    Column {
                        Layout.preferredWidth: 330
                        spacing: 8
                        GlassDropdown {
                            objectName: "frequencyDropdown"
                            width: 330
                            preferredWidth: 360
                            value: panelModel.frequencyIndex
                            changeAction: function(v) { panelModel.setFrequency(v) }
                            options: [
                                GlassDropdownOption { value: 0; label: panelModel.frequencyLabels[0] || "" },
                                GlassDropdownOption { value: 1; label: panelModel.frequencyLabels[1] || "" },
                                GlassDropdownOption { value: 2; label: panelModel.frequencyLabels[2] || "" },
                                GlassDropdownOption { value: 3; label: panelModel.frequencyLabels[3] || "" },
                                GlassDropdownOption { value: 4; label: panelModel.frequencyLabels[4] || "" }
                            ]
                        }
                        Rectangle {
                            width: 330
                            height: 34
                            radius: AppTheme.borderRadiusSm
                            color: AppTheme.monoOverlay(0.04)
                            border.width: 1
                            border.color: AppTheme.monoOverlay(0.08)
                            Row {
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 8
                                MaterialIcon { name: "update"; size: 16; color: AppTheme.textDim }
                                Text {
                                    objectName: "lastRefreshText"
                                    width: 330 - 44
                                    text: panelModel.lastRefreshText
                                    elide: Text.ElideRight
                                    color: AppTheme.textMuted
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: removeDialog
        objectName: "removePlaylistDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, parent ? parent.width - 48 : 440)
        modal: true
        visible: panelModel.confirmingRemoval
        // The barrier gives no result: treated as a refusal.
        onClosed: panelModel.answerRemoval(false)
        title: qsTr("Remove this playlist?")
        contentItem: Text {
            text: qsTr("This removes the playlist from the current profile. Your OrvanelTV account stays connected.")
            wrapMode: Text.Wrap
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            lineHeight: 1.4
        }
        footer: DialogButtonBox {
            Button {
                objectName: "removeCancel"
                text: qsTr("Cancel")
                flat: true
                onClicked: panelModel.answerRemoval(false)
            }
            Button {
                objectName: "removeConfirm"
                text: qsTr("Remove playlist")
                flat: true
                palette.buttonText: SettingsStyle.dangerRed
                onClicked: panelModel.answerRemoval(true)
            }
        }
    }
}
