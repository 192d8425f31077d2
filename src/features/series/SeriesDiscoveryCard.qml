import QtQuick
import Orvanel.Shared
import Orvanel.Features.Series

// One series card of a discovery rail: the card's state gives the cover and texts, the
// detector says when it shows, a tap opens the detail over the rail's series.
Item {
    id: card

    property SeriesServices services
    property SeriesDiscoveryRail rail
    property int cardIndex: -1
    property real posterHeight: 390
    readonly property alias cardState: state

    objectName: "seriesDiscoveryCard_" + state.seriesId
    height: content.implicitHeight

    SeriesDiscoveryCardState {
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
        poster: state.coverUrl
        name: state.title
        subtitle: state.subtitle
        posterHeight: card.posterHeight
        tapAction: function() { state.open() }
        onHoverStart: state.hoverEnter()
        onHoverEnd: state.hoverExit()
        menuTarget: ({
            kind: "series",
            id: 0,
            seriesId: state.seriesId,
            containerExtension: "mp4",
            name: state.title,
            poster: state.coverUrl,
            lastPositionMs: 0
        })
        catalogKeyOf: function() { return state.catalogKey() }
    }
}
