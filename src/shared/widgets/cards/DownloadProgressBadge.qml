import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The strip laid over the bottom of a poster while its title downloads.
Item {
    id: badge

    // Fraction 0..1; 0 or below: not known yet.
    property real progress: 0

    readonly property string label: CardMetrics.downloadBadgeLabel(progress, AppL10n.localeName)
    readonly property bool determinate: progress > 0

    implicitHeight: column.implicitHeight + 16 + 7

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 217 / 255) }
        }
    }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                  leftMargin: 8; rightMargin: 8; bottomMargin: 7 }
        spacing: 5

        Row {
            spacing: 5
            width: parent.width
            MaterialIcon { name: "download"; size: 14; color: "white" }
            Text {
                width: parent.width - 19
                text: badge.label
                color: "white"
                font.family: AppTheme.fontFamily
                font.weight: Font.DemiBold
                font.pixelSize: 11
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        ProgressBar {
            width: parent.width
            height: 3
            from: 0
            to: 1
            value: CardMetrics.clampedProgress(badge.progress)
            indeterminate: !badge.determinate
            background: Rectangle { implicitHeight: 3; radius: 3; color: Qt.rgba(1, 1, 1, 61 / 255) }
        }
    }
}
