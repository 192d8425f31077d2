import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared

// The seasons and the shown season's episodes: the pills in a column beside the strip in the
// dialog, in a row above it in the sheet. Nothing without seasons; "No episodes available" for
// an empty season.
Item {
    id: section

    required property SeriesDetailPlaybackModel playback
    required property var metrics
    property real windowWidth: 1280
    readonly property bool sheet: metrics.compact
    readonly property bool hasSeasons: playback.seasons.length > 0

    objectName: "seriesSeasonEpisodes"
    implicitHeight: !hasSeasons ? 0 : sheet ? 38 + 18 + metrics.episodeAreaHeight : metrics.episodeAreaHeight
    visible: hasSeasons

    ListView {
        id: seasonList
        objectName: "seriesSeasonList"
        x: 0
        y: 0
        width: section.sheet ? section.width : section.metrics.seasonColumnWidth
        height: section.sheet ? 38 : section.metrics.episodeAreaHeight
        orientation: section.sheet ? ListView.Horizontal : ListView.Vertical
        spacing: section.sheet ? 8 : 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.playback.seasons
        delegate: AbstractButton {
            id: pill
            required property int index
            required property var modelData
            readonly property bool selected: index === section.playback.selectedSeasonIndex
            objectName: "seriesSeasonPill_" + modelData.number
            width: section.sheet ? pillLabel.implicitWidth + 32 : seasonList.width
            height: section.sheet ? 36 : 40
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            onClicked: section.playback.selectSeason(index)
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            background: Rectangle {
                radius: 20
                color: pill.selected ? "#FFFFFF" : Qt.rgba(1, 1, 1, pill.hovered ? 0.10 : 0.05)
                Behavior on color { ColorAnimation { duration: 180 } }
            }
            contentItem: Text {
                id: pillLabel
                text: pill.modelData.label
                leftPadding: section.sheet ? 0 : 16
                horizontalAlignment: section.sheet ? Text.AlignHCenter : Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 12
                font.weight: Font.Medium
                elide: Text.ElideRight
                color: pill.selected ? "#111111" : pill.hovered ? "#F2F2F2" : "#9A9A9A"
            }
        }
    }

    Item {
        id: episodeArea
        x: section.sheet ? 0 : section.metrics.seasonColumnWidth + 24
        y: section.sheet ? 38 + 18 : 0
        width: section.width - x
        height: section.metrics.episodeAreaHeight

        SeriesNoEpisodes {
            objectName: "seriesNoEpisodes"
            width: parent.width
            visible: section.playback.episodes.length === 0
        }

        ListView {
            id: strip
            objectName: "seriesEpisodeStrip"
            anchors.fill: parent
            visible: section.playback.episodes.length > 0
            orientation: ListView.Horizontal
            spacing: 14
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: section.playback.episodes
            // Another season starts at its beginning.
            Connections {
                target: section.playback
                function onChanged() { if (strip.currentSeason !== section.playback.shownSeasonNumber) { strip.currentSeason = section.playback.shownSeasonNumber; strip.positionViewAtBeginning() } }
            }
            property int currentSeason: -1
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: SeriesEpisodeCard {
                required property int index
                required property var modelData
                objectName: "seriesEpisodeCard_" + index
                episode: modelData
                cardIndex: index
                playback: section.playback
                height: strip.height
                width: section.sheet ? Math.max(150, Math.min(220, (section.windowWidth - 54) / 2)) : 360
                sheet: section.sheet
            }
        }
    }
}
