import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared
import Orvanel.Features.Player

// The tray for jumping to another episode of the series queue: a dimmed scrim (a click on it
// closes), and at the bottom a panel with the series name, the season pills when the queue
// spans several seasons, and a row of episode cards with the playing one marked and in view.
Item {
    id: tray

    required property PlayerScreenServices services
    // The player route's id: the playing episode.
    property string currentEpisodeId
    // function(): asks the screen to close the tray.
    property var close: null
    // function(position): plays that entry of the queue.
    property var choose: null

    readonly property alias model: trayModel

    objectName: "seriesEpisodeTray"

    SeriesEpisodeTrayModel {
        id: trayModel
        services: tray.services
        currentEpisodeId: tray.currentEpisodeId
    }

    function requestClose() {
        if (typeof tray.close === "function")
            tray.close()
    }

    Rectangle {
        objectName: "episodeTrayScrim"
        anchors.fill: parent
        visible: trayModel.hasQueue
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea {
            anchors.fill: parent
            onClicked: tray.requestClose()
        }
    }

    Item {
        id: panel
        objectName: "episodeTrayPanel"
        visible: trayModel.hasQueue
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: PlayerTrayLayout.episodePanelHeight(tray.height)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Item {
            id: panelMask
            anchors.fill: parent
            visible: false
            layer.enabled: true
            Rectangle { anchors.fill: parent; radius: 16; color: "black" }
            Rectangle { anchors.fill: parent; anchors.topMargin: 16; color: "black" }
        }
        TvAwareBackdropBlur {
            anchors.fill: parent
            sigma: 20
            layer.enabled: blurs
            layer.effect: OpacityMask { maskSource: panelMask }
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Qt.rgba(0.04, 0.04, 0.04, 0.92)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.10)
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
        }

        Column {
            id: top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 18
            spacing: 0

            Text {
                objectName: "episodeTraySeriesName"
                width: parent.width
                text: trayModel.seriesName
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
                font.letterSpacing: -0.3
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item { width: 1; height: 4 }
            Text {
                text: qsTr("Episodes")
                color: "#9E9E9E"
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            Item { width: 1; height: 12 }
            ListView {
                id: seasonStrip
                objectName: "episodeTraySeasons"
                visible: trayModel.seasons.length > 0
                width: parent.width
                height: visible ? 38 : 0
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: trayModel.seasons
                delegate: GlassPill {
                    required property var modelData
                    objectName: "episodeTraySeason_" + modelData
                    height: 36
                    overMedia: true
                    label: PlayerTrayLayout.seasonLabel(modelData, AppL10n.localeName)
                    selected: trayModel.shownSeason === modelData
                    onTapped: trayModel.selectSeason(modelData)
                }
            }
            Item { width: 1; height: seasonStrip.visible ? 10 : 0 }
        }

        // Keyed by the shown season: a new season is a new list with its own scroll.
        Loader {
            id: listLoader
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: top.bottom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 18
            property int season: trayModel.shownSeason
            onSeasonChanged: { active = false; active = true }
            sourceComponent: episodeList
        }
        Component {
            id: episodeList
            ListView {
                id: list
                objectName: "episodeTrayList"
                orientation: ListView.Horizontal
                spacing: 18
                leftMargin: 24
                rightMargin: 24
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalFlick
                model: trayModel.episodes

                PlayerTrayScroll { id: scroller }

                function scheduleInitialScroll() {
                    if (width <= 0 || height <= 0)
                        return
                    const episodes = trayModel.episodes
                    const first = episodes.length > 0 ? episodes[0].episodeId : ""
                    const last = episodes.length > 0 ? episodes[episodes.length - 1].episodeId : ""
                    const target = scroller.episodeJump(trayModel.currentIndex, episodes.length, first, last, height)
                    if (target === undefined)
                        return
                    Qt.callLater(function () {
                        const minimum = list.originX - list.leftMargin
                        const maximum = list.originX + list.contentWidth + list.rightMargin - list.width
                        const x = scroller.destination(minimum + target, minimum, maximum, list.contentX)
                        if (x !== undefined)
                            list.contentX = x
                    })
                }
                onCountChanged: scheduleInitialScroll()
                onHeightChanged: scheduleInitialScroll()
                onWidthChanged: scheduleInitialScroll()
                Component.onCompleted: scheduleInitialScroll()

                // A wheel's vertical turns scroll the row sideways.
                WheelHandler {
                    target: null
                    onWheel: (event) => {
                        const delta = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
                        if (delta === 0)
                            return
                        const minimum = list.originX - list.leftMargin
                        const maximum = Math.max(minimum, list.originX + list.contentWidth + list.rightMargin - list.width)
                        list.contentX = Math.max(minimum, Math.min(maximum, list.contentX - delta))
                    }
                }

                delegate: SeriesEpisodeTrayCard {
                    required property var modelData
                    height: ListView.view.height
                    services: tray.services
                    entry: modelData
                    seriesName: trayModel.seriesName
                    posterUrl: trayModel.posterUrl
                    tapAction: function () {
                        if (typeof tray.choose === "function")
                            tray.choose(modelData.position)
                    }
                }
            }
        }
    }
}
