import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// "Continue watching": a click plays from the saved position; the card menu removes the title.
Item {
    id: rail

    property HomeServices services

    objectName: "homeContinueWatching"
    height: section.state === "rail" ? row.height : (section.state === "loading" ? bar.height : 0)

    ContinueWatchingSection {
        id: section
        objectName: "continueWatchingSection"
        services: rail.services
    }

    RailLoadingBar {
        id: bar
        visible: section.state === "loading"
    }

    SectionRow {
        id: row
        objectName: "homeContinueWatchingRow"
        visible: section.state === "rail"
        width: rail.width
        title: qsTr("Continue watching")
        stripHeight: 310
        model: section.cards
        delegate: ContentCard {
            required property var modelData
            required property int index
            width: 170
            posterHeight: 240
            poster: modelData.poster
            name: modelData.name
            subtitle: modelData.subtitle
            progress: modelData.progress
            isLiveLogo: modelData.isLive
            menuTarget: modelData.menuTarget
            tapAction: function() { section.play(index) }
            removeAction: function() { section.remove(index) }
            imageErrorAction: function() { section.posterFailed(index) }
            onHoverStart: section.hoverEnter(index)
            onHoverEnd: section.hoverExit()
        }
    }
}
