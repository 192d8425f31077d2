import QtQuick
import Orvanel.Shared

// One row of equal segments: done ones in the accent colour, the one under way faintly, the
// rest dim; after a failure the segments not done turn dimmer still.
Row {
    id: bar

    property int completed: 0
    property int steps: 1
    property bool failed: false

    readonly property int segments: Math.max(1, steps)
    readonly property int done: Math.max(0, Math.min(completed, segments))

    spacing: 8

    Repeater {
        model: bar.segments
        delegate: Rectangle {
            required property int index

            objectName: "segment" + index
            width: (bar.width - bar.spacing * (bar.segments - 1)) / bar.segments
            height: 6
            radius: 3
            color: {
                if (bar.failed && index >= bar.done)
                    return AppTheme.light ? Qt.rgba(0, 0, 0, 0.10) : Qt.rgba(1, 1, 1, 0.10)
                if (index < bar.done)
                    return AppTheme.accent
                if (index === bar.done && bar.done < bar.segments && !bar.failed)
                    return Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.38)
                return AppTheme.light ? Qt.rgba(0, 0, 0, 0.12) : Qt.rgba(1, 1, 1, 0.12)
            }
            Behavior on color { ColorAnimation { duration: 260; easing.type: Easing.OutCubic } }
        }
    }
}
