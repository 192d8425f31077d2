import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// The expanded card: the backdrop (else the poster) under two darkening gradients, the chips,
// title, synopsis and buttons bottom-left, the rating bottom-right. A click outside the
// buttons opens the details; below 520 x 238 of text room the block turns compact.
Item {
    id: slide

    property var item: ({})
    property real windowWidth: 1280
    property real radius: HomeHeroSizes.cardRadius(windowWidth)
    readonly property var layout: HomeHeroSizes.slideLayout(width, height, windowWidth)

    signal play()
    signal details()

    objectName: "homeHeroSlide"

    // Only the artwork is clipped: the clip draws through a mask, and what sits in it takes no input.
    HeroRoundedClip {
        anchors.fill: parent
        radius: slide.radius
        // The artwork as it shows, gradients included: what the chips blur.
        Item {
            id: artworkLayer
            anchors.fill: parent
            HeroArtworkImage {
                anchors.fill: parent
                // Hidden slides (every card but the active one) decode nothing: at their poster box's
                // proportions the hero's decode width made a backdrop of 8 to 12 MB each.
                url: !slide.visible ? "" : slide.item.backdropUrl ? slide.item.backdropUrl : (slide.item.posterUrl || "")
                fallbackLabel: ""
                windowWidth: slide.windowWidth
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.82) }
                    GradientStop { position: 0.48; color: Qt.rgba(0, 0, 0, 0.48) }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.06) }
                }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.3; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.62) }
                }
            }
        }
    }

    MouseArea {
        objectName: "homeHeroSlideArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: slide.details()
    }

    Item {
        id: box
        x: slide.layout.left
        y: slide.layout.top
        width: Math.max(0, slide.width - slide.layout.left - slide.layout.right)
        height: Math.max(0, slide.height - slide.layout.top - slide.layout.bottom)

        Column {
            id: copy
            objectName: "homeHeroCopy"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: slide.layout.copyWidth
            transformOrigin: Item.BottomLeft
            scale: slide.layout.compact ? HomeHeroSizes.copyScale(implicitHeight, slide.layout.maxHeight) : 1

            HeroChips {
                width: parent.width
                chips: slide.layout.compact ? (slide.item.compactChips || []) : (slide.item.chips || [])
                backdrop: artworkLayer
                placement: [box.x, box.y, copy.y, copy.scale]
            }
            Item { width: 1; height: slide.layout.chipsGap }
            Text {
                objectName: "homeHeroTitle"
                width: parent.width
                text: slide.item.title || ""
                font.family: AppTheme.fontFamily
                font.pixelSize: slide.layout.titleSize
                font.weight: Font.DemiBold
                lineHeight: 1.05
                color: "white"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item {
                width: 1
                height: slide.layout.synopsisGap
                visible: synopsis.visible
            }
            Text {
                id: synopsis
                width: parent.width
                visible: text.length > 0
                text: slide.item.overview || ""
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.round(slide.layout.synopsisSize)
                lineHeight: 1.42
                color: Qt.rgba(1, 1, 1, 0.78)
                wrapMode: Text.Wrap
                maximumLineCount: slide.layout.synopsisLines
                elide: Text.ElideRight
            }
            Item { width: 1; height: slide.layout.actionsGap }
            HeroActions {
                isPreparing: !!slide.item.isPreparing
                windowWidth: slide.windowWidth
                onPlay: slide.play()
                onDetails: slide.details()
            }
        }
    }

    Rectangle {
        objectName: "homeHeroRating"
        visible: (slide.item.ratingLabel || "").length > 0
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        width: ratingRow.implicitWidth + 16
        height: ratingRow.implicitHeight + 10
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.36)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)

        Row {
            id: ratingRow
            anchors.centerIn: parent
            spacing: 4
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "star"
                size: 15
                color: Qt.rgba(1, 1, 1, 0.92)
            }
            Text {
                anchors.baseline: slash.baseline
                text: slide.item.ratingLabel || ""
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Bold
                color: "white"
            }
            Text {
                id: slash
                anchors.verticalCenter: parent.verticalCenter
                text: "/10"
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.66)
            }
        }
    }
}
