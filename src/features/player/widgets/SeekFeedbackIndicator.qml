import QtQuick
import Orvanel.Features.Player

// The short-lived badge of a run of skips: at the right edge for a forward run, at the left
// for a backward one. A change of direction fades one badge out and the other in; the same
// run keeps its badge in place. It never takes the pointer.
Item {
    id: indicator

    required property PlayerScreenModel model
    readonly property var feedback: model.seekFeedback

    objectName: "seekFeedbackIndicator"
    enabled: false

    Repeater {
        model: [true, false]
        delegate: SeekFeedbackBadge {
            required property bool modelData
            objectName: modelData ? "seekFeedbackForward" : "seekFeedbackBackward"
            model: indicator.model
            forward: modelData
            shown: !!indicator.feedback && indicator.feedback.visible && indicator.feedback.forward === modelData
            seconds: indicator.feedback ? indicator.feedback.seconds : 0
            pulse: indicator.feedback ? indicator.feedback.count : 0
            anchors.verticalCenter: parent.verticalCenter
            x: modelData ? indicator.width - width - 48 : 48
        }
    }
}
