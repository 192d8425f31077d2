import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// "Don't miss": one expanded card among poster cards. A click on a poster card expands it and
// scrolls it to 0.42 of the row; the carousel never moves on its own.
Column {
    id: carousel

    property HomeServices services
    property var items: []
    property real heroHeight: 350
    property real windowWidth: 1280
    readonly property var metrics: model.metrics(width, heroHeight)
    readonly property alias activeIndex: model.activeIndex

    signal play(int index)
    signal details(int index)

    objectName: "homeHeroCarousel"
    spacing: 14

    HomeHeroCarousel {
        id: model
        services: carousel.services
        context: carousel
        items: carousel.items
    }

    Text {
        width: carousel.width
        text: qsTr("Don't miss")
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.weight: Font.Medium
        color: AppTheme.text
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    ListView {
        id: row
        objectName: "homeHeroRow"
        width: carousel.width
        height: carousel.metrics.activeHeight
        orientation: ListView.Horizontal
        spacing: carousel.metrics.gap
        boundsBehavior: Flickable.StopAtBounds
        clip: false
        cacheBuffer: 2000
        model: carousel.items

        delegate: Item {
            id: slot
            required property var modelData
            required property int index
            readonly property bool active: index === model.activeIndex
            readonly property string paletteUrl: modelData.paletteUrl || ""

            objectName: "homeHeroCard_" + index
            Component.onCompleted: model.prefetchPalette(index, paletteUrl)
            onPaletteUrlChanged: model.prefetchPalette(index, paletteUrl)
            width: active ? carousel.metrics.activeWidth : carousel.metrics.posterWidth
            height: row.height
            Behavior on width { NumberAnimation { duration: 330; easing.type: Easing.OutCubic } }

            Item {
                id: box
                width: slot.width
                height: slot.active ? carousel.metrics.activeHeight
                                    : Math.min(carousel.metrics.posterHeight, row.height)
                anchors.verticalCenter: parent.verticalCenter
                Behavior on height { NumberAnimation { duration: 330; easing.type: Easing.OutCubic } }

                HeroSlide {
                    anchors.fill: parent
                    item: slot.modelData
                    windowWidth: carousel.windowWidth
                    enabled: slot.active
                    opacity: slot.active ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
                    onPlay: carousel.play(slot.index)
                    onDetails: carousel.details(slot.index)
                }
                SquircleShape {
                    anchors.fill: parent
                    visible: slot.active
                    radius: HomeHeroSizes.cardRadius(carousel.windowWidth)
                    borderWidth: 1
                    borderColor: Qt.rgba(1, 1, 1, 0.14)
                }
                HeroPosterCard {
                    anchors.fill: parent
                    item: slot.modelData
                    windowWidth: carousel.windowWidth
                    opacity: slot.active ? 0 : 1
                    visible: opacity > 0
                    enabled: !slot.active
                    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
                    onTapped: model.selectIndex(slot.index)
                    onHoverStarted: model.hoverEnter(slot.index)
                    onHoverEnded: model.hoverExit()
                }
            }
        }

        NumberAnimation {
            id: scroll
            target: row
            property: "contentX"
            duration: 360
            easing.type: Easing.OutCubic
        }
    }

    Connections {
        target: model
        function onScrollToIndexRequested(index) {
            scroll.stop()
            scroll.to = row.originX + model.scrollOffsetFor(index, row.width, carousel.heroHeight)
            scroll.start()
        }
        function onJumpToStartRequested() {
            scroll.stop()
            row.contentX = row.originX
        }
    }
}
