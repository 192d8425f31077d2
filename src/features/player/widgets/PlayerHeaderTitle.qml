import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The top bar's title: "S2 E5 · Title" and the series name under it while an episode of the
// route's series plays from the queue, else the title of what plays.
Item {
    id: header

    required property PlayerScreenModel model
    readonly property bool hasEpisodeLine: model.headerEpisodeLine.length > 0

    objectName: "playerHeaderTitle"
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Text {
            objectName: "playerHeaderLine"
            width: parent.width
            text: header.hasEpisodeLine ? header.model.headerEpisodeLine : header.model.stateTitle
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.weight: header.hasEpisodeLine ? Font.Bold : Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "playerHeaderSeriesName"
            visible: header.hasEpisodeLine && header.model.headerSeriesName.length > 0
            width: parent.width
            text: header.model.headerSeriesName
            color: Qt.rgba(1, 1, 1, 0.62)
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
