import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Home

// The search face of home: the result groups, or the message of a short text, a search in
// flight, a failure of every kind or no match.
Item {
    id: view

    property HomeServices services
    property alias query: results.query

    objectName: "homeSearchView"
    height: results.state === "groups" ? groups.height : messageBox.height

    HomeSearchResults {
        id: results
        objectName: "homeSearchResults"
        services: view.services
    }

    Column {
        id: groups
        objectName: "homeSearchGroups"
        visible: results.state === "groups"
        width: view.width

        HomeSearchGroup {
            objectName: "home-search-movies"
            visible: results.movies.count > 0
            width: parent.width
            title: qsTr("Movies")
            icon: "qrc:/orvanel/assets/icons/navbar/movies.svg"
            route: "/vod"
            count: results.movies.count
            full: results.moviesFull
            railHeight: HomeRailCatalogMetrics.railHeight
            cardWidth: HomeRailCatalogMetrics.cardWidth
            cardHeight: HomeRailCatalogMetrics.cardHeight
            bottomGap: 24
            results: results
            card: Component {
                EnrichedCard {
                    property int index: -1
                    list: results.movies
                    cardIndex: index
                }
            }
        }
        HomeSearchGroup {
            objectName: "home-search-series"
            visible: results.series.count > 0
            width: parent.width
            title: qsTr("Series")
            icon: "qrc:/orvanel/assets/icons/navbar/series.svg"
            route: "/series"
            count: results.series.count
            full: results.seriesFull
            railHeight: HomeRailCatalogMetrics.railHeight
            cardWidth: HomeRailCatalogMetrics.cardWidth
            cardHeight: HomeRailCatalogMetrics.cardHeight
            bottomGap: 24
            results: results
            card: Component {
                EnrichedCard {
                    property int index: -1
                    list: results.series
                    cardIndex: index
                }
            }
        }
        HomeSearchGroup {
            objectName: "home-search-live"
            visible: results.live.length > 0
            width: parent.width
            title: qsTr("Live TV")
            icon: "qrc:/orvanel/assets/icons/navbar/tv.svg"
            route: "/live"
            count: results.live.length
            full: results.liveFull
            railHeight: 1.6 * (220 / 1.7)
            cardWidth: 220
            cardHeight: 220 / 1.7
            bottomGap: 12
            results: results
            card: Component {
                ContentCard {
                    property int index: -1
                    readonly property var channel: results.live[index] || ({})
                    width: 220
                    posterHeight: 220 / 1.7
                    isLiveLogo: true
                    poster: channel.logo || ""
                    name: channel.name || ""
                    subtitle: channel.subtitle || ""
                    menuTarget: channel.menuTarget || ({})
                    tapAction: function() { results.playLive(index) }
                    onHoverStart: results.hoverLive(index)
                    onHoverEnd: results.hoverExit()
                }
            }
        }
    }

    Item {
        id: messageBox
        visible: results.state !== "groups"
        width: view.width
        height: 24 + (results.state === "loading" ? ring.height : message.height) + 24

        BusyIndicator {
            id: ring
            objectName: "homeSearchLoading"
            visible: results.state === "loading"
            running: visible
            width: 36
            height: 36
            y: 24
            anchors.horizontalCenter: parent.horizontalCenter
        }

        AppStatusMessage {
            id: message
            objectName: "homeSearchMessage"
            visible: results.state !== "loading"
            y: 24
            width: Math.min(420, parent.width - 56)
            anchors.horizontalCenter: parent.horizontalCenter
            compact: true
            maxWidth: 420
            // Shown in English in every language.
            icon: results.state === "unavailable" ? "cloud_off"
                : results.state === "noResults" ? "search_off" : "search"
            title: results.state === "unavailable" ? "Search is unavailable"
                : results.state === "noResults" ? "No results found" : "Keep typing"
            message: results.state === "unavailable" ? "One or more catalogues could not be loaded."
                : results.state === "noResults"
                    ? results.noResultsMessage
                    : "Enter at least 2 characters to search the catalogues."
        }
    }
}
