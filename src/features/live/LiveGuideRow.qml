import QtQuick
import Orvanel.Shared
import Orvanel.Features.Live

// One channel of the guide: logo, name (and, when wide, the current programme), the "Now" and
// "Next" blocks, and from 620 wide the favourite button.
MediaCardMenuRegion {
    id: row

    required property LiveScreenModel live
    required property LiveServices services
    required property var streamId
    required property string name
    required property string icon
    required property string currentProgram
    required property bool favorite

    readonly property real innerWidth: width - 24
    readonly property bool wide: live.guideRowIsWide(innerWidth)
    readonly property bool showsFavorite: live.guideRowShowsFavorite(innerWidth)

    objectName: "liveGuideRow_" + streamId
    // A secondary click opens the card menu of the channel.
    target: live.menuTarget(streamId, name, icon)
    catalogKeyOf: function() { return live.catalogKey() }
    height: 108

    LiveProgramInfo {
        id: program
        services: row.services
        streamId: row.streamId
        currentProgram: row.currentProgram
    }

    // The content stays inside the card's rounded shape: no clip needed.
    GlassCard {
        anchors.fill: parent
        borderRadius: AppTheme.borderRadiusSm
        tapAction: function() { row.live.openChannel(row.streamId, row.name, row.icon) }
        onHoverStart: row.live.hoverEntered(row.icon, row.name)
        onHoverEnd: row.live.hoverExited()

        Rectangle {
            anchors.fill: parent
            radius: AppTheme.borderRadiusSm
            color: AppTheme.monoOverlay(0.04)
            border.color: AppTheme.monoOverlay(0.1)

            Row {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 0

                LiveChannelLogo {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: row.icon
                    size: row.wide ? 60 : 48
                }
                Item { width: row.wide ? 14 : 10; height: 1 }
                Column {
                    width: row.wide ? 210 : 142
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "liveGuideName"
                        width: parent.width
                        text: row.name
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: row.wide ? 14 : 12
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                    }
                    Text {
                        objectName: "liveGuideLine"
                        width: parent.width
                        topPadding: 4
                        visible: row.wide && text.length > 0
                        text: program.lineText
                        color: program.lineFromGuide ? AppTheme.textMuted : AppTheme.textDim
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 11
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Item { width: row.wide ? 16 : 10; height: 1 }
                LiveProgramBlocks {
                    width: row.innerWidth - (row.wide ? 60 + 14 + 210 + 16 : 48 + 10 + 142 + 10)
                           - (row.showsFavorite ? 10 + 34 : 0)
                    height: parent.height
                    program: program
                }
            }
        }
    }

    // Above the card, so that its press never reaches the card's tap.
    GlassIconButton {
        objectName: "liveGuideHeart_" + row.streamId
        visible: row.showsFavorite
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 34
        iconSize: 16
        icon: row.favorite ? "favorite" : "favorite_border"
        onPressed: row.live.toggleFavorite(row.streamId)
    }
}
