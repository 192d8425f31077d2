import QtQuick
import Orvanel.Shared

// The two counters: listed profiles and profiles with a playlist on the account.
Flow {
    id: counters

    // Black or white at `alpha`, following the appearance (read here, so bindings follow it).
    function mono(alpha) { return AppTheme.light ? Qt.rgba(0, 0, 0, alpha) : Qt.rgba(1, 1, 1, alpha) }

    property color accent
    property int profileCount
    property int playlistCount
    property string profileLabel
    property string playlistLabel

    spacing: 10

    Repeater {
        model: [
            { icon: "people", count: counters.profileCount, label: counters.profileLabel, key: "profiles" },
            { icon: "playlist_add_check", count: counters.playlistCount, label: counters.playlistLabel, key: "playlists" }
        ]
        delegate: Rectangle {
            required property var modelData
            objectName: "counter_" + modelData.key
            readonly property int count: modelData.count
            width: pillRow.implicitWidth + 24
            height: 34
            radius: 17
            color: counters.mono(0.05)
            border.color: counters.mono(0.10)
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: modelData.icon
                    size: 18
                    color: counters.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.count
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
    }
}
