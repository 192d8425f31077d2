import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// "Trending series": the matched trending shows with their TMDB posters.
Item {
    id: rail

    property HomeServices services

    objectName: "homeTrendingSeries"
    height: section.state === "rail" ? row.height : (section.state === "loading" ? bar.height : 0)

    TrendingSeriesSection {
        id: section
        services: rail.services
    }

    RailLoadingBar {
        id: bar
        visible: section.state === "loading"
    }

    SectionRow {
        id: row
        objectName: "homeTrendingSeriesRow"
        visible: section.state === "rail"
        width: rail.width
        title: qsTr("Trending series")
        stripHeight: HomeRailCatalogMetrics.railHeight
        model: section.cards
        delegate: ContentCard {
            required property var modelData
            required property int index
            width: HomeRailCatalogMetrics.cardWidth
            posterHeight: HomeRailCatalogMetrics.cardHeight
            poster: modelData.poster
            name: modelData.name
            menuTarget: modelData.menuTarget
            tapAction: function() { section.open(index) }
            onHoverStart: section.hoverEnter(index)
            onHoverEnd: section.hoverExit()
        }
    }
}
