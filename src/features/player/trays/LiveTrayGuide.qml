import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The channels as guide rows: logo, name, and the now and next programmes. The playing
// channel is scrolled into view once per scroll signature; a resize does not scroll again.
ListView {
    id: guide

    required property PlayerScreenServices services
    required property LiveChannelTrayModel tray
    // function(streamId, name, icon)
    required property var choose

    objectName: "liveTrayGuide"
    clip: true
    spacing: 8
    leftMargin: 12
    rightMargin: 12
    topMargin: 4
    bottomMargin: 12
    boundsBehavior: Flickable.StopAtBounds
    model: tray.channels
    cacheBuffer: 300

    PlayerTrayScroll { id: scroller }

    function scheduleInitialScroll() {
        if (height <= 0)
            return
        const last = count - 1
        const target = scroller.guideJump(tray.currentIndex, count,
                                          count > 0 ? tray.channels.streamIdAt(0) : 0,
                                          count > 0 ? tray.channels.streamIdAt(last) : 0)
        if (target === undefined)
            return
        Qt.callLater(function () {
            const minimum = guide.originY - guide.topMargin
            const maximum = guide.originY + guide.contentHeight + guide.bottomMargin - guide.height
            const y = scroller.destination(minimum + target, minimum, maximum, guide.contentY)
            if (y !== undefined)
                guide.contentY = y
        })
    }
    onCountChanged: scheduleInitialScroll()
    onHeightChanged: if (height > 0) scheduleInitialScroll()
    Component.onCompleted: scheduleInitialScroll()
    Connections {
        target: guide.tray
        function onBodyChanged() { guide.scheduleInitialScroll() }
        // The keys' row stays in view.
        function onKeyIndexChanged() {
            if (guide.tray.keyIndex >= 0)
                guide.positionViewAtIndex(guide.tray.keyIndex, ListView.Contain)
        }
    }

    delegate: PlayerTvFocusable {
        id: row

        required property int index
        required property var streamId
        required property string name
        required property string icon
        required property string currentProgram
        readonly property bool current: streamId === guide.tray.currentStreamId
        readonly property bool keyed: index === guide.tray.keyIndex
        readonly property real innerWidth: width - 24 - (current ? 4 : 2)
        readonly property var layout: PlayerTrayLayout.guideRow(innerWidth)

        width: guide.width - guide.leftMargin - guide.rightMargin
        height: 98
        tapAction: function () { guide.choose(row.streamId, row.name, row.icon) }

        Rectangle {
            objectName: "trayGuideRow"
            width: row.width
            height: row.height
            radius: 9
            color: Qt.rgba(1, 1, 1, row.current ? 0.105 : row.hovered || row.keyed ? 0.095 : 0.055)
            border.width: row.current ? 2 : 1
            border.color: row.current ? "#D6D6D6" : Qt.rgba(1, 1, 1, row.keyed ? 0.5 : 0.08)
            Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
            Behavior on border.color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }

            Row {
                anchors.fill: parent
                anchors.leftMargin: 12 + parent.border.width
                anchors.rightMargin: 12 + parent.border.width
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 12

                LiveTrayLogo {
                    anchors.verticalCenter: parent.verticalCenter
                    size: row.layout.logoSize
                    icon: row.icon
                }
                Text {
                    objectName: "trayGuideName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.layout.nameWidth
                    text: row.name
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: Math.ceil(row.layout.nameSize)
                    font.weight: Font.DemiBold
                    lineHeight: 1.15
                    wrapMode: Text.Wrap
                    maximumLineCount: row.layout.nameLines
                    elide: Text.ElideRight
                }
                LiveTrayProgramBlocks {
                    width: Math.max(0, row.innerWidth - row.layout.logoSize - row.layout.nameWidth - 24)
                    height: parent.height
                    services: guide.services
                    streamId: row.streamId
                    currentProgram: row.currentProgram
                }
            }
        }
    }
}
