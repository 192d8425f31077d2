import QtQuick
import Orvanel.Shared

// The chips under the series title: release month, genre, rating; no room without any.
Flow {
    id: metadata

    property string dateLabel
    property string genre
    property string rating
    property bool compact: false
    property real windowWidth: 1280

    visible: dateLabel.length > 0 || genre.length > 0 || rating.length > 0
    height: visible ? implicitHeight : 0
    spacing: 10

    SeriesMetaChip {
        objectName: "seriesDateChip"
        visible: metadata.dateLabel.length > 0
        icon: "calendar_today"
        text: metadata.dateLabel
        windowWidth: metadata.windowWidth
    }
    SeriesMetaChip {
        objectName: "seriesGenreChip"
        visible: metadata.genre.length > 0
        icon: "category"
        text: metadata.genre
        windowWidth: metadata.windowWidth
        maxWidth: metadata.compact ? SeriesDetailLayout.compactGenreChipWidth(metadata.windowWidth) : 0
    }
    SeriesMetaChip {
        objectName: "seriesRatingChip"
        visible: metadata.rating.length > 0
        icon: "star"
        text: metadata.rating
        windowWidth: metadata.windowWidth
    }
}
