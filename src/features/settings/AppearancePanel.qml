import QtQuick
import Orvanel.Shared
import Orvanel.Features.Settings

// The "Appearance & language" panel: the interface language, then the light appearance and
// the switch that limits animations.
Column {
    id: panel

    required property SettingsServices services
    readonly property AppearancePanelModel model: panelModel

    objectName: "appearancePanel"
    spacing: SettingsStyle.sectionBlockGap

    AppearancePanelModel {
        id: panelModel
        services: panel.services
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Language")
        SettingsCard {
            width: parent.width
            Item {
                width: parent.width
                height: languageColumn.implicitHeight + 30
                Column {
                    id: languageColumn
                    x: 16
                    y: 14
                    width: parent.width - 32
                    spacing: SettingsStyle.fieldGap
                    Row {
                        width: parent.width
                        spacing: SettingsStyle.inlineGap
                        SettingsIconBadge { icon: "translate" }
                        Column {
                            width: parent.width - SettingsStyle.iconBadgeSize - SettingsStyle.inlineGap
                            spacing: SettingsStyle.smallGap
                            Text {
                                width: parent.width
                                text: qsTr("Application language")
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: SettingsStyle.titleFontSize
                                font.weight: Font.DemiBold
                            }
                            Text {
                                width: parent.width
                                text: qsTr("Automatic follows the language and region of this device.")
                                wrapMode: Text.Wrap
                                color: AppTheme.textDim
                                font.family: AppTheme.fontFamily
                                font.pixelSize: SettingsStyle.bodyFontSize
                            }
                        }
                    }
                    GlassDropdown {
                        objectName: "languageDropdown"
                        width: Math.min(360, parent.width)
                        value: panelModel.languageIndex
                        changeAction: function(v) { panelModel.setLanguage(v) }
                        options: [
                            GlassDropdownOption { value: 0; label: panelModel.languageLabels[0] || "" },
                            GlassDropdownOption { value: 1; label: panelModel.languageLabels[1] || "" },
                            GlassDropdownOption { value: 2; label: panelModel.languageLabels[2] || "" },
                            GlassDropdownOption { value: 3; label: panelModel.languageLabels[3] || "" }
                        ]
                    }
                }
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Appearance")
        SettingsCard {
            width: parent.width
            SettingsSwitchTile {
                objectName: "lightModeSwitch"
                width: parent.width
                icon: "light_mode"
                title: qsTr("Light mode")
                subtitle: qsTr("Use a light interface with dark text. Dark mode remains the default.")
                checked: panelModel.lightMode
                changeHandler: function(on) { panelModel.setLightMode(on) }
            }
            SettingsDivider { }
            SettingsSwitchTile {
                objectName: "limitAnimationsSwitch"
                width: parent.width
                icon: "motion_photos_off"
                title: qsTr("Limit animations to improve performance")
                subtitle: qsTr("Turns off the tinted background on hover and the animated loading marks, for a steadier interface on modest devices.")
                checked: panelModel.limitAnimations
                changeHandler: function(on) { panelModel.setLimitAnimations(on) }
            }
        }
    }
}
