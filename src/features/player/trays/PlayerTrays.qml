import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The live channel tray and the series episode tray, each in its focus group, shown while
// the screen's flags ask for them. Each opening builds the tray anew, so it starts on its
// defaults (grid and All; the playing episode's season).
Item {
    id: trays

    required property PlayerScreenModel model
    // The shared blur of the video, for the trays' frosted panels.
    property Item frostedBackdrop: null

    readonly property string routeId: model.args && model.args.id !== undefined ? String(model.args.id) : ""
    readonly property bool channelTrayShown: model.channelTrayVisible && model.isLive
    readonly property bool episodeTrayShown: model.episodeTrayVisible && model.routeType === "series"
                                             && model.seriesEpisodeQueueActive

    objectName: "playerTrays"

    // A key for the open channel tray first; answers whether it took it.
    function handleKey(key) {
        const group = channelLoader.item
        return group !== null && group.tray.handleKey(key)
    }

    Loader {
        id: channelLoader
        anchors.fill: parent
        active: trays.channelTrayShown
        sourceComponent: PlayerTvFocusGroup {
            readonly property Item tray: channelTray
            groupKey: "channelTray"
            LiveChannelTray {
                id: channelTray
                anchors.fill: parent
                services: trays.model.services
                routeId: trays.routeId
                close: function () { trays.model.setChannelTrayVisible(false) }
                choose: function (streamId, name, icon) { trays.model.selectLiveChannel(streamId, name, icon) }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: trays.episodeTrayShown
        sourceComponent: PlayerTvFocusGroup {
            groupKey: "episodeTray"
            SeriesEpisodeTray {
                anchors.fill: parent
                services: trays.model.services
                currentEpisodeId: trays.routeId
                close: function () { trays.model.setEpisodeTrayVisible(false) }
                choose: function (position) { trays.model.selectSeriesEpisodeFromTray(position) }
            }
        }
    }
}
