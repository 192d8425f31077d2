import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// A movie or series card whose poster improves itself (EnrichedCardState).
ContentCard {
    id: card

    property HomeTitleList list
    property int cardIndex: -1

    width: HomeRailCatalogMetrics.cardWidth
    posterHeight: HomeRailCatalogMetrics.cardHeight
    poster: art.poster
    name: art.name
    menuTarget: art.menuTarget
    tapAction: function() { art.open() }
    onHoverStart: art.hoverEnter()
    onHoverEnd: art.hoverExit()

    EnrichedCardState {
        id: art
        list: card.list
        index: card.cardIndex
    }
}
