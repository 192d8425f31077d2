import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The phase text, centred, painted with the AI palette sweeping across it from left to right
// every 2800 ms. A new text fades in while sliding up from 30 % of its height below its place
// over 420 ms; the old one fades out.
Item {
    id: label

    property string text

    implicitHeight: 40
    height: 40

    property real sweep: 0
    NumberAnimation on sweep {
        from: 0
        to: 1
        duration: 2800
        loops: Animation.Infinite
        running: label.visible
    }

    // Two slots take turns: the one shown and the one fading out.
    property bool firstShown: true
    onTextChanged: {
        const incoming = label.firstShown ? second : first
        const outgoing = label.firstShown ? first : second
        if (outgoing.shown === label.text)
            return
        label.firstShown = !label.firstShown
        incoming.show(label.text)
        outgoing.hide()
    }
    Component.onCompleted: first.show(label.text)

    component Slot: Item {
        id: slot
        property string shown
        width: label.width
        height: label.height
        opacity: 0

        function show(text) {
            slot.shown = text
            fadeOut.stop()
            fadeIn.restart()
        }
        function hide() {
            fadeIn.stop()
            fadeOut.restart()
        }

        ParallelAnimation {
            id: fadeIn
            NumberAnimation { target: slot; property: "opacity"; from: 0; to: 1; duration: 420; easing.type: Easing.OutCubic }
            NumberAnimation { target: slot; property: "y"; from: label.height * 0.3; to: 0; duration: 420; easing.type: Easing.OutCubic }
        }
        NumberAnimation {
            id: fadeOut
            target: slot
            property: "opacity"
            to: 0
            duration: 420
            easing.type: Easing.OutCubic
        }

        Text {
            id: glyphs
            objectName: "aiSearchPhaseText"
            anchors.fill: parent
            text: slot.shown
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            visible: false
        }
        // The gradient runs from x = 4t - 3 to x = 4t - 1 in widths of the text, so one palette
        // passes over the text per turn.
        LinearGradient {
            anchors.fill: parent
            source: glyphs
            start: Qt.point((4 * label.sweep - 3) * width, 0)
            end: Qt.point((4 * label.sweep - 1) * width, 0)
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#FF6B8B" }
                GradientStop { position: 0.2; color: "#C86DD7" }
                GradientStop { position: 0.4; color: "#5B8DEF" }
                GradientStop { position: 0.6; color: "#35D6C0" }
                GradientStop { position: 0.8; color: "#FFB36B" }
                GradientStop { position: 1.0; color: "#FF6B8B" }
            }
        }
    }

    Slot { id: first }
    Slot { id: second }
}
