import QtQuick
import Orvanel.Shared

// A titled rail: the title, then a horizontally scrolling strip of cards.
Column {
    id: row

    property string title
    // Height of the strip.
    property real stripHeight: 200
    property alias model: strip.model
    property alias delegate: strip.delegate
    readonly property alias list: strip

    spacing: 14

    Text {
        x: 28
        width: row.width - 56
        text: row.title
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.weight: Font.Medium
        font.pixelSize: 20
        font.letterSpacing: 0
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
    }

    ListView {
        id: strip
        width: row.width
        height: row.stripHeight
        orientation: ListView.Horizontal
        spacing: 14
        leftMargin: 28
        rightMargin: 28
        clip: false
        interactive: true
        boundsBehavior: Flickable.StopAtBounds
    }
}
