import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The programme line of a grid tile: the guide's title on up to two lines, else the catalog's
// current programme on one; a tiny ring under it while the guide loads; nothing without either.
Column {
    id: line

    required property PlayerScreenServices services
    required property var streamId
    property string currentProgram

    spacing: 2

    LiveTrayProgramInfo {
        id: info
        services: line.services
        streamId: line.streamId
        currentProgram: line.currentProgram
    }

    Text {
        objectName: "trayGridProgram"
        width: line.width
        visible: text.length > 0
        text: info.lineText
        color: info.lineFromGuide ? "#BDBDBD" : "#8A8A8A"
        font.family: AppTheme.fontFamily
        font.pixelSize: 8
        horizontalAlignment: Text.AlignHCenter
        wrapMode: info.lineFromGuide ? Text.Wrap : Text.NoWrap
        maximumLineCount: info.lineFromGuide ? 2 : 1
        lineHeight: info.lineFromGuide ? 1.2 : 1
        elide: Text.ElideRight
    }
    PlayerProgressRing {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: info.guideLoading
        diameter: 8
    }
}
