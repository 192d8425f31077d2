import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The neighbouring title's card shown beside the detail while it is dragged.
Item {
    id: card

    property var preview
    property real pageWidth: 320
    property real windowHeight: 600
    readonly property string background: preview ? preview.backgroundImageUrl : ""
    readonly property string poster: preview ? preview.posterImageUrl : ""

    width: pageWidth
    height: Math.max(360, Math.min(0.88 * windowHeight, 0.92 * windowHeight))

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: AppTheme.borderRadiusXl
        color: Qt.rgba(AppTheme.background.r, AppTheme.background.g, AppTheme.background.b, 0.96)
        layer.enabled: true
        layer.effect: OpacityMask { maskSource: Rectangle { width: shape.width; height: shape.height; radius: shape.radius } }

        AppArtworkFallback {
            anchors.fill: parent
            icon: card.preview ? card.preview.icon : "movie"
            visible: backgroundImage.status !== Image.Ready
        }
        Image {
            id: backgroundImage
            anchors.fill: parent
            source: card.background
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: VodDetailLayout.previewBackgroundDecodeWidth(card.pageWidth, Screen.devicePixelRatio)
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.18) }
                GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.68) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.92) }
            }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 36
            anchors.rightMargin: 36
            spacing: 22
            Item {
                width: 124
                height: 178
                AppArtworkFallback {
                    anchors.fill: parent
                    icon: card.preview ? card.preview.icon : "movie"
                    visible: posterImage.status !== Image.Ready
                }
                Image {
                    id: posterImage
                    anchors.fill: parent
                    source: card.poster
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: VodDetailLayout.previewPosterDecodeWidth(Screen.devicePixelRatio)
                }
            }
            Text {
                width: parent.width - 124 - 22
                anchors.verticalCenter: parent.verticalCenter
                text: card.preview ? card.preview.title : ""
                color: Qt.rgba(1, 1, 1, 0.94)
                font.pixelSize: 30
                font.weight: Font.Bold
                lineHeight: 1.08
                maximumLineCount: 3
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
    }
}
