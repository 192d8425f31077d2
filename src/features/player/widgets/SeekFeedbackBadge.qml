import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// A rounded dark box: the arrow, which swings half a turn back to rest at each skip, above
// the seconds of the run.
Rectangle {
    id: badge

    required property PlayerScreenModel model
    property bool forward: true
    property bool shown: false
    property int seconds: 0
    property int pulse: 0
    // What the badge reads while it fades out after the run.
    property int shownSeconds: 0
    readonly property string label: model.seekFeedbackLabel(shownSeconds)

    width: Math.max(96, column.implicitWidth + 32)
    height: column.implicitHeight + 28
    radius: 18
    color: Qt.rgba(0, 0, 0, 0.55)
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 160 } }

    onSecondsChanged: if (shown && seconds > 0) shownSeconds = seconds
    onShownChanged: if (shown && seconds > 0) shownSeconds = seconds
    onPulseChanged: if (shown) swing.restart()

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 6

        MaterialIcon {
            id: arrow
            objectName: "seekFeedbackArrow"
            property real progress: 1
            anchors.horizontalCenter: parent.horizontalCenter
            name: badge.forward ? "rotate_right" : "rotate_left"
            size: 34
            color: "white"
            rotation: (1 - progress) * 180 * (badge.forward ? 1 : -1)

            NumberAnimation {
                id: swing
                target: arrow
                property: "progress"
                from: 0
                to: 1
                duration: 320
                easing.type: Easing.OutCubic
            }
        }

        Text {
            objectName: "seekFeedbackText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: badge.label
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
}
