import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Home

// The page of the "/" branch. Two faces: the search results while the top bar's search is
// open or holds text; else the hero and the four rail sections, each appearing after its
// own delay. The page is transparent, so the shell's background shows through.
Item {
    id: screen

    required property HomeServices services
    property AppRouter router
    property string path: "/"

    objectName: "homeScreen"

    readonly property alias screenModel: model

    function announce() {
        if (visible && router)
            router.notePageShown("HomeScreen", path)
    }
    onVisibleChanged: announce()
    Component.onCompleted: announce()

    HomeScreenModel {
        id: model
        objectName: "homeScreenModel"
        services: screen.services
    }

    Flickable {
        id: scroller
        objectName: "homeScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Loader {
            id: body
            width: scroller.width
            sourceComponent: model.searchView ? searchFace : homeFace
        }
    }

    Component {
        id: searchFace
        Column {
            objectName: "homeSearchFace"
            // The hero's top padding.
            Item { width: 1; height: 90 }
            HomeSearchView {
                width: parent.width
                services: screen.services
                query: model.query
            }
        }
    }

    Component {
        id: homeFace
        Column {
            objectName: "homeFace"

            HeroBanner {
                width: parent.width
                services: screen.services
            }

            // The same first step as the catalog tabs while the profile has no playlist.
            Item {
                width: parent.width
                height: noPlaylist.visible ? noPlaylist.height + 56 : 0
                NoPlaylistMessage {
                    id: noPlaylist
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 28
                    width: Math.min(maxWidth, parent.width - 56)
                    height: implicitHeight
                    visible: !model.hasPlaylist
                    openDialog: function() { model.openPlaylistDialog() }
                }
            }

            // The playlist's first load failed: its reason and a retry, in place of its rails.
            Item {
                width: parent.width
                height: loadFailed.visible ? loadFailed.height + 56 : 0
                AppStatusMessage {
                    id: loadFailed
                    objectName: "homeLoadError"
                    visible: model.loadFailure !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 28
                    width: Math.min(420, parent.width - 56)
                    compact: true
                    maxWidth: 420
                    icon: "cloud_off"
                    title: qsTr("Playlist refresh failed")
                    message: model.loadFailure
                    actionLabel: qsTr("Retry")
                    actionIcon: "refresh"
                    action: function() { model.retryLoad() }
                }
            }

            HomeDeferredSection {
                width: parent.width
                services: screen.services
                delay: 120
                sourceComponent: TrendingSeriesRail { services: screen.services }
            }
            HomeDeferredSection {
                width: parent.width
                services: screen.services
                delay: 240
                sourceComponent: ContinueWatchingRail { services: screen.services }
            }
            HomeDeferredSection {
                width: parent.width
                services: screen.services
                delay: 360
                sourceComponent: HomeTitleRowsRails { services: screen.services; kind: "becauseYouWatched" }
            }
            HomeDeferredSection {
                width: parent.width
                services: screen.services
                delay: 480
                sourceComponent: HomeTitleRowsRails { services: screen.services; kind: "genre" }
            }
            Item { width: 1; height: 48 }
        }
    }
}
