import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// The because-you-watched rails or the genre rails: one titled rail per row, 28 px apart.
Item {
    id: rails

    property HomeServices services
    property alias kind: section.kind

    objectName: "homeRows_" + kind
    height: section.state === "rail" ? column.height : (section.state === "loading" ? bar.height : 0)

    HomeTitleRowsSection {
        id: section
        services: rails.services
    }

    RailLoadingBar {
        id: bar
        visible: section.state === "loading"
    }

    Column {
        id: column
        visible: section.state === "rail"
        width: rails.width
        spacing: 28

        Repeater {
            model: section.rows
            delegate: SectionRow {
                id: rowItem
                required property var modelData
                width: column.width
                title: modelData.title
                stripHeight: HomeRailCatalogMetrics.railHeight
                model: modelData.list.count
                readonly property HomeTitleList titles: modelData.list
                delegate: EnrichedCard {
                    required property int index
                    list: rowItem.titles
                    cardIndex: index
                }
            }
        }
    }
}
