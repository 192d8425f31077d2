import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// One result group: icon and title, a rail of cards and, when full, a "See all" card.
Column {
    id: group

    property string title
    property string icon
    property string route
    property int count: 0
    property real railHeight: 400
    property real cardWidth: 220
    property real cardHeight: 320
    property real bottomGap: 24
    property HomeSearchResults results
    property Component card

    property bool full: false

    Row {
        x: 28
        spacing: 8
        height: 22
        NavSvgIcon {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            source: group.icon
            color: AppTheme.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: group.title
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
        }
    }

    Item { width: 1; height: 12 }

    ListView {
        id: strip
        objectName: group.objectName + "-rail"
        width: group.width
        height: group.railHeight
        orientation: ListView.Horizontal
        spacing: 14
        leftMargin: 28
        rightMargin: 28
        clip: false
        boundsBehavior: Flickable.StopAtBounds
        model: group.count + (group.full ? 1 : 0)
        delegate: Loader {
            required property int index
            readonly property bool seeAll: index >= group.count
            sourceComponent: seeAll ? seeAllCard : group.card
            onLoaded: if (!seeAll) item.index = index
        }
    }

    Item { width: 1; height: group.bottomGap }

    Component {
        id: seeAllCard
        HomeSearchSeeAllCard {
            objectName: group.objectName + "-seeAll"
            width: group.cardWidth
            height: group.cardHeight
            action: function() { group.results.seeAll(group.route) }
        }
    }
}
