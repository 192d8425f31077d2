import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// The hero's place while its titles or backdrops load: a bar in the heading's place and an
// empty card, with a ring while something is still coming.
Column {
    id: frame

    property real cardHeight: 350
    property bool showSpinner: true
    property real windowWidth: 1280

    objectName: "homeHeroLoadingFrame"
    spacing: 14

    Rectangle {
        width: 190
        height: 22
        radius: 7
        color: Qt.rgba(1, 1, 1, 0.06)
    }

    Rectangle {
        width: frame.width
        height: frame.cardHeight
        radius: HomeHeroSizes.cardRadius(frame.windowWidth)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppTheme.light ? "#F2F2F5" : "#17171A" }
            GradientStop { position: 1; color: AppTheme.light ? "#E4E4EA" : "#0C0C0E" }
        }

        ProgressRing {
            objectName: "homeHeroSpinner"
            anchors.centerIn: parent
            width: 34
            height: 34
            stroke: 2
            visible: frame.showSpinner
            color: AppTheme.text
            trackColor: "transparent"
        }
    }
}
