import QtQuick
import Orvanel.Shared

// One line of text that, while its card is active, scrolls when it does not fit: rests 700 ms,
// moves left at 42 px/s until its end shows, rests, moves back. Inactive: an ellipsised line.
Item {
    id: marquee

    property string text
    property font font
    property color color: AppTheme.text

    readonly property bool active: reader.active
    // How far the text is wider than the space; measured only while active.
    readonly property real overflow: active ? Math.max(0, measure.advanceWidth - width) : 0
    readonly property bool scrolling: active && CardMetrics.marqueeScrolls(overflow)
    readonly property real offset: scroller.offset

    implicitHeight: plain.implicitHeight
    clip: scrolling

    CardInteractionReader {
        id: reader
    }

    TextMetrics {
        id: measure
        font: marquee.font
        text: marquee.active ? marquee.text : ""
    }

    Text {
        id: plain
        width: marquee.width
        visible: !marquee.scrolling
        text: marquee.text
        font: marquee.font
        color: marquee.color
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
    }

    Item {
        id: scroller
        property real t: 0
        readonly property real offset: marquee.scrolling ? CardMetrics.marqueeOffset(marquee.overflow, t) : 0
        width: marquee.width
        height: plain.implicitHeight
        visible: marquee.scrolling

        Text {
            x: scroller.offset
            text: marquee.text
            font: marquee.font
            color: marquee.color
            wrapMode: Text.NoWrap
            horizontalAlignment: Text.AlignLeft
        }

        // A new overflow restarts the cycle from 0 with its own duration.
        NumberAnimation on t {
            id: cycle
            from: 0
            to: CardMetrics.marqueeCycleMs(marquee.overflow)
            duration: CardMetrics.marqueeCycleMs(marquee.overflow)
            loops: Animation.Infinite
            running: marquee.scrolling
        }
    }

    onOverflowChanged: if (scrolling) cycle.restart()
}
