import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// The "Playback" panel: the live guide, the live format, the buffer, the skip step, the
// subtitle size and the default source preferences, each stored as soon as it changes.
Column {
    id: panel

    required property SettingsServices services
    readonly property PlaybackPanelModel model: panelModel

    objectName: "playbackPanel"
    spacing: SettingsStyle.sectionBlockGap

    PlaybackPanelModel {
        id: panelModel
        services: panel.services
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Live TV")
        SettingsCard {
            width: parent.width
            SettingsSwitchTile {
                objectName: "epgSwitch"
                width: parent.width
                icon: "timeline"
                title: qsTr("Show TV guide under channels")
                subtitle: qsTr("Load current and next program from your provider when available.")
                checked: panelModel.epgVisible
                changeHandler: panelModel.epgInteractive ? function(on) { panelModel.choose(PlaybackPanelModel.Epg, on ? 1 : 0) } : null
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Live channel format")
        PlaybackSettingsBody {
            width: parent.width
            icon: "hd"
            title: qsTr("Default live channel format")
            description: qsTr("Used when opening a channel unless the link already picks a format.")
            Row {
                spacing: 0
                Repeater {
                    model: [{ label: "MPEG-TS", ext: "ts" }, { label: "HLS", ext: "m3u8" }]
                    delegate: AbstractButton {
                        id: segment
                        required property var modelData
                        required property int index
                        readonly property bool selected: panelModel.liveFormat === modelData.ext
                        objectName: "liveFormat_" + modelData.ext
                        width: 120
                        height: 40
                        onClicked: panelModel.choose(PlaybackPanelModel.LiveFormat, index)
                        background: Rectangle {
                            radius: AppTheme.borderRadiusSm
                            color: segment.selected ? AppTheme.text : AppTheme.monoOverlay(0.05)
                            border.width: 1
                            border.color: AppTheme.monoOverlay(0.16)
                        }
                        contentItem: Text {
                            text: segment.modelData.label
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: segment.selected ? AppTheme.background : AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Movies & series")
        PlaybackSettingsBody {
            width: parent.width
            icon: "speed"
            title: qsTr("How much loads first")
            description: qsTr("More ahead = smoother on weak Wi‑Fi; less = quicker start. Live TV ignores this.")
            GlassDropdown {
                objectName: "bufferDropdown"
                width: Math.min(360, parent.width)
                value: panelModel.bufferIndex
                changeAction: function(v) { panelModel.choose(PlaybackPanelModel.Buffer, v) }
                options: [
                    GlassDropdownOption { value: 0; label: panelModel.bufferLabels[0] || "" },
                    GlassDropdownOption { value: 1; label: panelModel.bufferLabels[1] || "" },
                    GlassDropdownOption { value: 2; label: panelModel.bufferLabels[2] || "" },
                    GlassDropdownOption { value: 3; label: panelModel.bufferLabels[3] || "" },
                    GlassDropdownOption { value: 4; label: panelModel.bufferLabels[4] || "" }
                ]
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Skip forward & back")
        PlaybackSettingsBody {
            width: parent.width
            icon: "rotate_right"
            title: qsTr("Skip step")
            description: qsTr("How far the fast-forward and rewind buttons jump.")
            GlassDropdown {
                objectName: "skipDropdown"
                width: Math.min(360, parent.width)
                value: panelModel.skipIndex
                changeAction: function(v) { panelModel.choose(PlaybackPanelModel.Skip, v) }
                options: [
                    GlassDropdownOption { value: 0; label: panelModel.skipLabels[0] || "" },
                    GlassDropdownOption { value: 1; label: panelModel.skipLabels[1] || "" },
                    GlassDropdownOption { value: 2; label: panelModel.skipLabels[2] || "" }
                ]
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Subtitles")
        PlaybackSettingsBody {
            width: parent.width
            icon: "subtitles"
            title: qsTr("Subtitle size")
            description: qsTr("Text size for subtitles during playback.")
            GlassDropdown {
                objectName: "subtitleSizeDropdown"
                width: Math.min(360, parent.width)
                value: panelModel.subtitleSizeIndex
                changeAction: function(v) { panelModel.choose(PlaybackPanelModel.SubtitleSize, v) }
                options: [
                    GlassDropdownOption { value: 0; label: panelModel.subtitleSizeLabels[0] || "" },
                    GlassDropdownOption { value: 1; label: panelModel.subtitleSizeLabels[1] || "" },
                    GlassDropdownOption { value: 2; label: panelModel.subtitleSizeLabels[2] || "" }
                ]
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Default playback preferences")
        PlaybackSettingsBody {
            width: parent.width
            icon: "tune"
            title: qsTr("Audio, subtitles & quality")
            description: qsTr("Preferred audio, subtitle and video quality for playback.")
            GlassDropdown {
                objectName: "audioDropdown"
                width: Math.min(360, parent.width)
                value: panelModel.audioIndex
                changeAction: function(v) { panelModel.choose(PlaybackPanelModel.Audio, v) }
                options: [
                    GlassDropdownOption { value: 0; label: panelModel.audioLabels[0] || "" },
                    GlassDropdownOption { value: 1; label: panelModel.audioLabels[1] || "" },
                    GlassDropdownOption { value: 2; label: panelModel.audioLabels[2] || "" },
                    GlassDropdownOption { value: 3; label: panelModel.audioLabels[3] || "" }
                ]
            }
            GlassDropdown {
                objectName: "subtitlePreferenceDropdown"
                width: Math.min(360, parent.width)
                value: panelModel.subtitlePreferenceIndex
                changeAction: function(v) { panelModel.choose(PlaybackPanelModel.SubtitlePreference, v) }
                options: [
                    GlassDropdownOption { value: 0; label: panelModel.subtitlePreferenceLabels[0] || "" },
                    GlassDropdownOption { value: 1; label: panelModel.subtitlePreferenceLabels[1] || "" },
                    GlassDropdownOption { value: 2; label: panelModel.subtitlePreferenceLabels[2] || "" },
                    GlassDropdownOption { value: 3; label: panelModel.subtitlePreferenceLabels[3] || "" }
                ]
            }
            GlassDropdown {
                objectName: "qualityDropdown"
                width: Math.min(360, parent.width)
                value: panelModel.qualityIndex
                changeAction: function(v) { panelModel.choose(PlaybackPanelModel.Quality, v) }
                options: [
                    GlassDropdownOption { value: 0; label: panelModel.qualityLabels[0] || "" },
                    GlassDropdownOption { value: 1; label: panelModel.qualityLabels[1] || "" },
                    GlassDropdownOption { value: 2; label: panelModel.qualityLabels[2] || "" },
                    GlassDropdownOption { value: 3; label: panelModel.qualityLabels[3] || "" }
                ]
            }
        }
    }
}
