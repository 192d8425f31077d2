import QtQuick
import QtQuick.Layouts
import Orvanel.Shared

// The header of the series pane: the poster, then the title, the chips, the actions and, in the
// dialog, the synopsis cut after five lines.
RowLayout {
    id: header

    required property SeriesDetailOverlayModel model
    required property var metrics
    property real windowWidth: 1280
    // The action area under the chips (Play or Resume and the quick actions).
    default property alias actions: actionSlot.data

    spacing: metrics.posterGap

    Item {
        Layout.preferredWidth: header.metrics.posterWidth
        Layout.preferredHeight: header.metrics.posterHeight
        Layout.alignment: Qt.AlignTop
        ClipSquircle {
            anchors.fill: parent
            radius: AppTheme.borderRadius
            AppArtworkFallback {
                anchors.fill: parent
                icon: "tv"
                label: "Poster unavailable" // the same in every language
                showLabel: true
                iconSize: 32
                visible: posterImage.status !== Image.Ready
            }
            NetworkArtworkImage {
                id: posterImage
                objectName: "seriesDetailPoster"
                anchors.fill: parent
                address: header.model.posterUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 0

        Text {
            objectName: "seriesDetailTitle"
            Layout.fillWidth: true
            text: header.model.title
            color: "white"
            font.pixelSize: header.metrics.titleSize
            font.weight: Font.Medium
            lineHeight: 1.08
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Item { Layout.preferredHeight: header.metrics.compact ? 8 : 12 }
        SeriesMetadata {
            Layout.fillWidth: true
            dateLabel: header.model.dateLabel
            genre: header.model.genre
            rating: header.model.rating
            compact: header.metrics.compact
            windowWidth: header.windowWidth
        }
        Item { Layout.preferredHeight: header.metrics.compact ? 12 : 20 }
        ColumnLayout {
            id: actionSlot
            Layout.fillWidth: true
            spacing: 0
        }
        SeriesSynopsisSection {
            objectName: "seriesDetailHeaderSynopsis"
            Layout.topMargin: 18
            Layout.fillWidth: true
            Layout.maximumWidth: header.metrics.synopsisMaxWidth
            visible: !header.metrics.compact && text.length > 0
            text: header.model.synopsis
            showTitle: false
            maxLines: 5
        }
    }
}
