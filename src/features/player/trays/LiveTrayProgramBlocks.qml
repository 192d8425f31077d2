import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// "Now" and, when its title is not blank, "Next" of one channel: side by side from 360 wide,
// stacked (now above) below that; the now block alone takes the whole space.
Item {
    id: blocks

    required property PlayerScreenServices services
    required property var streamId
    property string currentProgram

    readonly property bool sideBySide: info.hasNext && PlayerTrayLayout.blocksSideBySide(width)
    readonly property real gap: sideBySide ? 8 : 6

    LiveTrayProgramInfo {
        id: info
        services: blocks.services
        streamId: blocks.streamId
        currentProgram: blocks.currentProgram
    }

    LiveTrayProgramBlock {
        objectName: "trayNowBlock"
        x: 0
        y: 0
        width: blocks.sideBySide ? (blocks.width - blocks.gap) / 2 : blocks.width
        height: blocks.sideBySide || !info.hasNext ? blocks.height : (blocks.height - blocks.gap) / 2
        label: qsTr("Now")
        highlighted: true
        title: info.noGuideData ? qsTr("No guide data") : info.nowTitle
        timeText: info.nowTime
        muted: info.noGuideData
        progress: info.nowProgress
    }
    LiveTrayProgramBlock {
        objectName: "trayNextBlock"
        visible: info.hasNext
        x: blocks.sideBySide ? (blocks.width + blocks.gap) / 2 : 0
        y: blocks.sideBySide ? 0 : (blocks.height + blocks.gap) / 2
        width: blocks.sideBySide ? (blocks.width - blocks.gap) / 2 : blocks.width
        height: blocks.sideBySide ? blocks.height : (blocks.height - blocks.gap) / 2
        label: qsTr("Next")
        title: info.nextTitle
        timeText: info.nextTime
    }
}
