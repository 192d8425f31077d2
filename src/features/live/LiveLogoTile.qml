import QtQuick
import Orvanel.Shared
import Orvanel.Features.Live

// One channel of the logo grid: logo, name and current programme; the heart toggles the
// favourite without opening the channel, a tap anywhere else opens it.
MediaCardMenuRegion {
    id: tile

    required property LiveScreenModel live
    required property LiveServices services
    required property var streamId
    required property string name
    required property string icon
    required property string currentProgram
    required property bool favorite

    objectName: "liveTile_" + streamId

    // A tile parked in the grid's pool lets go of its logo, so that loads of tiles scrolled
    // past do not hold up the ones on show.
    property bool pooled: false
    GridView.onPooled: pooled = true
    GridView.onReused: pooled = false
    // A secondary click opens the card menu of the channel.
    target: live.menuTarget(streamId, name, icon)
    catalogKeyOf: function() { return live.catalogKey() }

    // The card is built between frames, a slice at a time: a screenful of tiles built at once
    // held the UI thread for over a tenth of a second when the tab opened. A pooled tile keeps its
    // card when it is handed to another row.
    Loader {
        anchors.fill: parent
        asynchronous: true
        sourceComponent: Item {
            LiveProgramInfo {
                id: program
                services: tile.services
                streamId: tile.streamId
                currentProgram: tile.currentProgram
            }

            // No clip and no resting shadow: the content stays inside the card's rounded shape,
            // and the nearly clear body casts next to no shadow (a layer each made the tiles slow
            // to build).
            GlassCard {
                anchors.fill: parent
                tapAction: function() { tile.live.openChannel(tile.streamId, tile.name, tile.icon) }
                onHoverStart: tile.live.hoverEntered(tile.icon, tile.name)
                onHoverEnd: tile.live.hoverExited()

                Rectangle {
                    anchors.fill: parent
                    radius: AppTheme.borderRadius
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppTheme.monoOverlay(0.09) }
                        GradientStop { position: 1; color: AppTheme.monoOverlay(0.03) }
                    }

                    Column {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8

                        Item {
                            id: artwork
                            clip: true
                            width: parent.width
                            height: Math.max(0, parent.height - nameText.height - 8 - (line.visible ? line.implicitHeight + 8 : 0))

                            Image {
                                id: logo
                                anchors.fill: parent
                                source: tile.pooled ? "" : tile.icon
                                visible: tile.icon.length > 0 && status === Image.Ready
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                // Decoded for the box it is drawn in, an SVG as sharply as a bitmap.
                                sourceSize.width: Math.ceil(artwork.width * Screen.devicePixelRatio)
                                sourceSize.height: Math.ceil(artwork.height * Screen.devicePixelRatio)
                            }
                            AppArtworkFallback {
                                anchors.centerIn: parent
                                width: Math.min(parent.width, parent.height)
                                height: width
                                clip: true
                                visible: !logo.visible
                                icon: "live_tv"
                                iconSize: 28
                            }
                        }

                        Text {
                            id: nameText
                            width: parent.width
                            text: tile.name
                            horizontalAlignment: Text.AlignHCenter
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        Text {
                            id: line
                            objectName: "liveTileLine"
                            width: parent.width
                            visible: text.length > 0
                            text: program.lineText
                            horizontalAlignment: Text.AlignHCenter
                            color: program.lineFromGuide ? AppTheme.textMuted : AppTheme.textDim
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 10
                            lineHeight: 1.25
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                        }
                    }
                }
            }

            // Above the card, so that its press never reaches the card's tap.
            GlassIconButton {
                objectName: "liveTileHeart_" + tile.streamId
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 2
                size: 30
                iconSize: 16
                icon: tile.favorite ? "favorite" : "favorite_border"
                onPressed: tile.live.toggleFavorite(tile.streamId)
            }
        }
    }
}
