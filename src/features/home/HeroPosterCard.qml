import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// A collapsed hero card: the title's poster (never the backdrop), the title as placeholder.
Item {
    id: card

    property var item: ({})
    property real windowWidth: 1280
    readonly property real radius: HomeHeroSizes.cardRadius(windowWidth)

    signal tapped()
    signal hoverStarted()
    signal hoverEnded()

    objectName: "homeHeroPosterCard"

    HeroRoundedClip {
        anchors.fill: parent
        radius: card.radius
        HeroArtworkImage {
            anchors.fill: parent
            url: card.item.posterUrl || ""
            fallbackLabel: card.item.title || ""
            windowWidth: card.windowWidth
            drawnWidth: card.width
        }
    }
    SquircleShape {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        borderWidth: 1
        borderColor: Qt.rgba(1, 1, 1, 0.12)
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
        onEntered: card.hoverStarted()
        onExited: card.hoverEnded()
    }
}
