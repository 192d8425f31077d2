import QtQuick
import Orvanel.Shared

// A poster card: the poster in its glow frame (with a watched strip), the title that scrolls
// while the card is hovered, and an optional second line. With `cardHeight` the compact
// layout: a two-line title that never scrolls and the poster taking the rest.
Item {
    id: card

    property string poster
    property string name
    property string subtitle
    // Called on a click.
    property var tapAction: null
    property real posterHeight: 180
    // Total height of the compact layout; 0: the default layout.
    property real cardHeight: 0
    // Watched fraction; a strip shows above 0.
    property real progress: 0
    // What the context menu acts on (see MediaCardMenuRegion).
    property var menuTarget: ({})
    // A function: adds the menu's remove entry.
    property var removeAction: null
    // A function answering the catalog generation the card's title was read under, asked when
    // the menu opens (see MediaCardMenuRegion).
    property var catalogKeyOf: null
    // Called with the error when the poster fails to load.
    property var imageErrorAction: null
    property bool restingShadow: false
    property bool isLiveLogo: false
    property real titleFontSize: 11
    property color titleColor: AppTheme.text

    readonly property bool compact: cardHeight > 0
    readonly property int cacheWidth: CardMetrics.cacheWidth(width, Screen.devicePixelRatio)
    readonly property bool hovered: glass.hovered

    signal hoverStart()
    signal hoverEnd()

    implicitWidth: 150
    implicitHeight: compact ? cardHeight : column.implicitHeight

    MediaCardMenuRegion {
        anchors.fill: parent
        target: card.menuTarget
        removeAction: card.removeAction
        catalogKeyOf: card.catalogKeyOf

        GlassCard {
            id: glass
            anchors.fill: parent
            tapAction: card.tapAction
            borderRadius: AppTheme.borderRadius
            restingShadow: card.restingShadow
            clipChild: false
            onHoverStart: card.hoverStart()
            onHoverEnd: card.hoverEnd()

            Column {
                id: column
                width: card.width

                MediaArtworkGlow {
                    id: frame
                    width: card.width
                    height: card.compact
                        ? Math.max(0, card.cardHeight - compactTitle.height - compactSubtitle.height)
                        : card.posterHeight
                    imageUrl: card.poster
                    borderRadius: AppTheme.borderRadius
                    isLiveLogo: card.isLiveLogo
                    fallbackName: card.isLiveLogo ? card.name : ""

                    AppPosterImage {
                        objectName: "poster" + (card.menuTarget.id !== undefined ? card.menuTarget.id : "")
                        anchors.fill: parent
                        url: card.poster
                        cacheWidth: card.cacheWidth
                        errorAction: card.imageErrorAction
                        fallback: AppArtworkFallback {
                            icon: "movie"
                            iconSize: 30
                        }
                    }

                    Rectangle {
                        visible: card.progress > 0
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: 3
                        color: Qt.rgba(0, 0, 0, 0.5)
                        Rectangle {
                            height: parent.height
                            width: parent.width * CardMetrics.clampedProgress(card.progress)
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0.0; color: "#D0D0D0" }
                                GradientStop { position: 1.0; color: Qt.rgba(0xD0 / 255, 0xD0 / 255, 0xD0 / 255, 0.8) }
                            }
                        }
                    }
                }

                // Default layout.
                Item {
                    visible: !card.compact
                    width: card.width
                    height: visible ? marquee.implicitHeight + 14 : 0
                    MarqueeText {
                        id: marquee
                        objectName: "title"
                        x: 8
                        y: 10
                        width: parent.width - 16
                        text: card.name
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.weight: Font.Medium
                        font.pixelSize: 12
                    }
                }
                Item {
                    visible: !card.compact && card.subtitle.length > 0
                    width: card.width
                    height: visible ? subtitleText.implicitHeight + 10 : 0
                    Text {
                        id: subtitleText
                        x: 8
                        width: parent.width - 16
                        text: card.subtitle
                        color: AppTheme.textDim
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 10
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                // Compact layout.
                Item {
                    id: compactTitle
                    visible: card.compact
                    width: card.width
                    height: visible ? titleText.implicitHeight + 8 : 0
                    Text {
                        id: titleText
                        x: 8
                        y: 6
                        width: parent.width - 16
                        text: card.name
                        color: card.titleColor
                        font.family: AppTheme.fontFamily
                        font.weight: Font.Medium
                        font.pixelSize: card.titleFontSize
                        lineHeight: 1.2
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Item {
                    id: compactSubtitle
                    visible: card.compact && card.subtitle.length > 0
                    width: card.width
                    height: visible ? compactSubtitleText.implicitHeight + 6 : 0
                    Text {
                        id: compactSubtitleText
                        x: 8
                        width: parent.width - 16
                        text: card.subtitle
                        color: AppTheme.textDim
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 9
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
