import QtQuick
import Orvanel.Shared
import Orvanel.Features.Settings

// A rounded square holding an icon (a Material icon name, or an outline icon's address).
Item {
    id: badge

    property string icon
    property string outlineIcon
    property bool danger: false
    property color tint: danger ? SettingsStyle.dangerRed : AppTheme.text
    property real size: SettingsStyle.iconBadgeSize

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, badge.danger ? 0.12 : 0.10)
        border.width: 1
        border.color: Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, badge.danger ? 0.22 : 0.16)
    }
    MaterialIcon {
        anchors.centerIn: parent
        visible: badge.outlineIcon === ""
        name: badge.icon
        size: Math.round(badge.size * 0.52)
        color: Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, 0.88)
    }
    Image {
        anchors.centerIn: parent
        visible: badge.outlineIcon !== ""
        width: Math.round(badge.size * 0.52)
        height: width
        sourceSize: Qt.size(width * 2, height * 2)
        opacity: 0.88
        source: badge.outlineIcon === "" ? "" : SettingsStyle.iconSource(badge.outlineIcon, badge.tint)
    }
}
