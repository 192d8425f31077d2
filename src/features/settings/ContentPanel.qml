import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// The "Content & catalog" panel: the metadata language, the preferred languages, the catalog
// display switches and clearing continue watching.
Column {
    id: panel

    required property SettingsServices services
    property AppRouter router
    readonly property ContentPanelModel model: panelModel

    objectName: "contentPanel"
    spacing: SettingsStyle.sectionBlockGap

    ContentPanelModel {
        id: panelModel
        services: panel.services
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Movie & TV info")
        PlaybackSettingsBody {
            width: parent.width
            icon: "translate"
            title: qsTr("Follows application language")
            description: qsTr("Titles, overviews, and artwork from TMDB use the same language as the app. Change the app language under Appearance & language.")
            Rectangle {
                width: parent.width
                height: 40
                radius: AppTheme.borderRadiusSm
                color: "transparent"
                border.width: 1
                border.color: AppTheme.monoOverlay(0.14)
                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    spacing: 8
                    MaterialIcon { name: "sync"; size: 18; color: AppTheme.textDim; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "tmdbLanguagePill"
                        width: parent.width - 26
                        anchors.verticalCenter: parent.verticalCenter
                        text: panelModel.tmdbLanguageLabel
                        elide: Text.ElideRight
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Canonical catalogue")
        PlaybackSettingsBody {
            width: parent.width
            icon: "merge_type"
            title: qsTr("Preferred languages")
            description: qsTr("Used to choose the best IPTV variant without assuming a country or language.")
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: panelModel.chipLabels
                    delegate: Rectangle {
                        required property string modelData
                        required property int index
                        objectName: "languageChip" + index
                        height: 32
                        width: chipRow.implicitWidth + 24
                        radius: 16
                        color: AppTheme.monoOverlay(0.08)
                        border.width: 1
                        border.color: AppTheme.monoOverlay(0.14)
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                            }
                            MaterialIcon {
                                objectName: "removeLanguage" + index
                                visible: panelModel.chipsRemovable
                                anchors.verticalCenter: parent.verticalCenter
                                name: "close"
                                size: 16
                                color: AppTheme.textDim
                                MouseArea {
                                    anchors.fill: parent
                                    anchors.margins: -4
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: panelModel.removeLanguage(index)
                                }
                            }
                        }
                    }
                }
            }
            GlassDropdown {
                objectName: "preferredLanguageDropdown"
                width: Math.min(360, parent.width)
                value: panelModel.firstLanguageIndex
                changeAction: function(v) { panelModel.chooseLanguage(v) }
                options: [
                            GlassDropdownOption { value: 0; label: panelModel.languageLabels[0] || "" },
                            GlassDropdownOption { value: 1; label: panelModel.languageLabels[1] || "" },
                            GlassDropdownOption { value: 2; label: panelModel.languageLabels[2] || "" },
                            GlassDropdownOption { value: 3; label: panelModel.languageLabels[3] || "" },
                            GlassDropdownOption { value: 4; label: panelModel.languageLabels[4] || "" },
                            GlassDropdownOption { value: 5; label: panelModel.languageLabels[5] || "" },
                            GlassDropdownOption { value: 6; label: panelModel.languageLabels[6] || "" },
                            GlassDropdownOption { value: 7; label: panelModel.languageLabels[7] || "" },
                            GlassDropdownOption { value: 8; label: panelModel.languageLabels[8] || "" },
                            GlassDropdownOption { value: 9; label: panelModel.languageLabels[9] || "" },
                            GlassDropdownOption { value: 10; label: panelModel.languageLabels[10] || "" },
                            GlassDropdownOption { value: 11; label: panelModel.languageLabels[11] || "" },
                            GlassDropdownOption { value: 12; label: panelModel.languageLabels[12] || "" },
                            GlassDropdownOption { value: 13; label: panelModel.languageLabels[13] || "" }
                ]
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Catalog display")
        SettingsCard {
            width: parent.width
            SettingsActionTile {
                objectName: "manageHiddenCategories"
                width: parent.width
                icon: "visibility_off"
                title: qsTr("Manage hidden categories")
                subtitle: qsTr("Turn off categories you do not want to see in Movies, Series, and Live TV.")
                tapHandler: function() { if (panel.router) panel.router.push("/settings/hidden-categories") }
                trailing: Component { MaterialIcon { name: "chevron_right"; size: 22; color: AppTheme.monoOverlay(0.35) } }
            }
            SettingsDivider { }
            SettingsSwitchTile {
                objectName: "rawEntriesSwitch"
                width: parent.width
                icon: "account_tree"
                title: qsTr("Show raw IPTV entries")
                subtitle: qsTr("Disable canonical grouping and show every playlist entry separately.")
                checked: panelModel.showRawEntries
                changeHandler: function(on) { panelModel.setShowRawEntries(on) }
            }
            SettingsDivider { }
            SettingsSwitchTile {
                objectName: "incognitoSwitch"
                width: parent.width
                icon: "history_toggle_off"
                title: qsTr("Incognito mode")
                subtitle: qsTr("While on, nothing you watch is recorded: no history, no resume position, and no effect on recommendations. Turns off when you restart the app.")
                checked: panelModel.incognito
                changeHandler: function(on) { panelModel.setIncognito(on) }
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("History & recommendations")
        SettingsCard {
            width: parent.width
            SettingsActionTile {
                objectName: "clearContinueWatching"
                width: parent.width
                danger: true
                icon: "cleaning_services"
                title: qsTr("Clear continue watching")
                subtitle: qsTr("Removes movie and series progress and resets recommendations. Live channels are not stored in this history.")
                tapHandler: function() { panelModel.clearContinueWatching() }
                trailing: Component { MaterialIcon { name: "chevron_right"; size: 22; color: AppTheme.monoOverlay(0.35) } }
            }
        }
    }

    AccountDialogFrame {
        objectName: "clearHistoryDialog"
        heading: qsTr("Clear continue watching?")
        visible: panelModel.confirmingClear
        onClosed: panelModel.answerClear(false)
        Text {
            width: 380
            text: qsTr("All saved progress and derived preferences will be deleted across all your devices. You cannot undo this.")
            wrapMode: Text.Wrap
            color: AppTheme.textDim
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        actions: [
            AccountDialogTextButton {
                text: qsTr("Cancel")
                onClicked: panelModel.answerClear(false)
            },
            AccountDialogTextButton {
                objectName: "confirmClearHistory"
                text: qsTr("Clear")
                ink: SettingsStyle.dangerRed
                onClicked: panelModel.answerClear(true)
            }
        ]
    }
}
