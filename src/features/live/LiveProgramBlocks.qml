import QtQuick
import Orvanel.Shared
import Orvanel.Features.Live

// "Now" and "Next" of a channel: side by side from 380 wide when both exist, else stacked.
Item {
    id: blocks

    required property LiveProgramInfo program

    readonly property bool sideBySide: program.hasNext && width >= 380
    readonly property int count: program.hasNext ? 2 : 1
    readonly property real gap: sideBySide ? 8 : 6

    LiveProgramBlock {
        objectName: "liveNowBlock"
        x: 0
        y: 0
        width: blocks.sideBySide ? (blocks.width - blocks.gap) / 2 : blocks.width
        height: blocks.sideBySide || blocks.count === 1 ? blocks.height : (blocks.height - blocks.gap) / 2
        label: qsTr("Now")
        isNow: true
        title: blocks.program.noGuideData ? qsTr("No guide data") : blocks.program.nowTitle
        timeLabel: blocks.program.nowTime
        muted: blocks.program.noGuideData
        progress: blocks.program.nowProgress
    }
    LiveProgramBlock {
        objectName: "liveNextBlock"
        visible: blocks.program.hasNext
        x: blocks.sideBySide ? (blocks.width + blocks.gap) / 2 : 0
        y: blocks.sideBySide ? 0 : (blocks.height + blocks.gap) / 2
        width: blocks.sideBySide ? (blocks.width - blocks.gap) / 2 : blocks.width
        height: blocks.sideBySide ? blocks.height : (blocks.height - blocks.gap) / 2
        label: qsTr("Next")
        isNow: false
        title: blocks.program.nextTitle
        timeLabel: blocks.program.nextTime
        muted: false
        progress: -1
    }
}
