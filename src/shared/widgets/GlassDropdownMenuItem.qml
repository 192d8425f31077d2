import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// One entry of an open glass dropdown: its label and, for the chosen entry, a check mark.
// Highlighted (selected, hovered or focused) entries get a rounded fill and border.
ItemDelegate {
    id: entry

    property string label
    property bool selected: false

    readonly property bool entryHovered: hovered
    readonly property bool entryFocused: visualFocus || highlighted
    readonly property bool lit: selected || entryHovered || entryFocused

    function ink(alpha) {
        return Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, alpha)
    }

    height: 40
    leftPadding: entryHovered || entryFocused ? 14 : 12
    rightPadding: leftPadding
    Behavior on leftPadding { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    background: SquircleShape {
        radius: 13
        visible: entry.lit
        color: AppTheme.monoOverlay(entry.selected ? ((entry.entryHovered || entry.entryFocused) ? 0.155 : 0.105)
                                                   : (entry.entryFocused ? 0.12 : 0.075))
        borderWidth: entry.entryFocused ? 2 : 1
        borderColor: AppTheme.monoOverlay(entry.entryFocused ? 0.95 : (entry.entryHovered ? 0.18 : 0.1))
    }

    contentItem: Row {
        spacing: 8
        Text {
            width: entry.availableWidth - check.width - 8
            anchors.verticalCenter: parent.verticalCenter
            text: entry.label
            color: entry.lit ? AppTheme.text : AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.weight: Font.Medium
            font.pixelSize: 14
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        MaterialIcon {
            id: check
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 16
            color: entry.ink((entry.entryHovered || entry.entryFocused) ? 0.86 : 0.64)
            opacity: entry.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }
}
