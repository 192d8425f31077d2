import QtQuick
import Orvanel.Shared
import Orvanel.Features.Vod

// One movie card of a discovery rail: the card's state gives the poster and texts, the
// detector says when it shows, a tap opens the detail over the rail's movies.
Item {
    id: card

    property VodServices services
    property VodDiscoveryRail rail
    property int cardIndex: -1
    property real posterHeight: 405
    readonly property alias cardState: state

    objectName: "vodDiscoveryCard_" + state.streamId
    height: content.implicitHeight

    VodDiscoveryCardState {
        id: state
        services: card.services
        rail: card.rail
        index: card.cardIndex
        onCardChanged: setVisibleFraction(detector.visibleFraction)
    }

    VisibilityDetector {
        id: detector
        objectName: state.visibilityKey
        anchors.fill: parent
        onVisibleFractionChanged: state.setVisibleFraction(visibleFraction)
    }

    ContentCard {
        id: content
        width: card.width
        poster: state.posterUrl
        name: state.title
        subtitle: state.subtitle
        posterHeight: card.posterHeight
        tapAction: function() { state.open() }
        onHoverStart: state.hoverEnter()
        onHoverEnd: state.hoverExit()
        menuTarget: ({
            kind: "movie",
            id: state.streamId,
            seriesId: null,
            containerExtension: state.containerExtension,
            name: state.title,
            poster: state.posterUrl,
            lastPositionMs: 0
        })
        catalogKeyOf: function() { return state.catalogKey() }
    }
}
