import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The scrolling column below the movie detail header: synopsis, cast, director, then the
// recommendations and the other sources, each built once it scrolls into view.
Flickable {
    id: column
    objectName: "vodDetailInfoColumn"

    required property VodDetailOverlayModel paneModel
    property real synopsisMaxWidth: 760
    property real shortestSide: 1080
    readonly property VodDetailSectionsModel sections: paneModel.sections
    // Room on either side of the content that the clip leaves to a hovered card's growth.
    readonly property real sideRoom: 16

    contentHeight: body.implicitHeight + 12 + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    onShortestSideChanged: sections.setShortestSide(shortestSide)
    Component.onCompleted: sections.setShortestSide(shortestSide)

    component SectionTitle: Text {
        color: "white"
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    Column {
        id: body
        x: column.sideRoom
        y: 12
        width: column.width - 2 * column.sideRoom
        spacing: 0

        // Synopsis
        Column {
            objectName: "vodDetailSynopsisSection"
            visible: column.paneModel.synopsis.length > 0
            width: Math.min(parent.width, column.synopsisMaxWidth)
            Item { width: 1; height: 8 }
            SectionTitle { text: qsTr("Synopsis") }
            Item { width: 1; height: 8 }
            Text {
                objectName: "vodDetailSynopsis"
                width: parent.width
                text: column.paneModel.synopsis
                color: Qt.rgba(1, 1, 1, 0.82)
                font.pixelSize: 13
                lineHeight: 1.7
                wrapMode: Text.Wrap
            }
        }

        // Cast: loading, carousel or the provider's cast text.
        Column {
            objectName: "vodDetailCastSection"
            visible: column.sections.castState !== "none"
            width: parent.width
            Item { width: 1; height: column.sections.castState === "fallback" ? 20 : 24 }
            SectionTitle { text: qsTr("Cast") }
            Item { width: 1; height: column.sections.castState === "fallback" ? 8 : 12 }
            Item {
                visible: column.sections.castState === "loading"
                width: parent.width
                height: 100
                ProgressBar {
                    indeterminate: true
                    width: 200
                    height: 4
                }
            }
            ListView {
                objectName: "vodDetailCastList"
                visible: column.sections.castState === "carousel"
                width: parent.width
                height: 120
                orientation: ListView.Horizontal
                spacing: 14
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: column.sections.castState === "carousel" ? column.sections.cast : []
                delegate: Item {
                    id: castCard
                    required property var modelData
                    required property int index
                    width: 80
                    height: 120
                    Column {
                        width: parent.width
                        spacing: 6
                        Rectangle {
                            width: 64
                            height: 64
                            radius: 12
                            anchors.horizontalCenter: parent.horizontalCenter
                            color: "#1E1E22"
                            clip: true
                            MaterialIcon {
                                anchors.centerIn: parent
                                visible: photo.status !== Image.Ready
                                name: "person"
                                size: 28
                                color: Qt.rgba(1, 1, 1, 0.6)
                            }
                            Image {
                                id: photo
                                anchors.fill: parent
                                source: castCard.modelData.photoUrl
                                // Decoded at the drawn size, not the file's.
                                sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                                sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                            }
                        }
                        Text {
                            width: parent.width
                            text: castCard.modelData.name
                            color: "white"
                            font.pixelSize: 10
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            visible: castCard.modelData.character.length > 0
                            text: castCard.modelData.character
                            color: Qt.rgba(1, 1, 1, 0.6)
                            font.pixelSize: 9
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: castCard.modelData.tappable
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: column.sections.openActor(castCard, castCard.index)
                    }
                }
            }
            Text {
                objectName: "vodDetailCastText"
                visible: column.sections.castState === "fallback"
                width: parent.width
                text: column.sections.castText
                color: Qt.rgba(1, 1, 1, 0.75)
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }

        // Director
        Column {
            visible: column.sections.director.length > 0
            width: parent.width
            Item { width: 1; height: 16 }
            Row {
                spacing: 6
                width: parent.width
                MaterialIcon { name: "videocam"; size: 14; color: Qt.rgba(1, 1, 1, 0.7) }
                Text {
                    objectName: "vodDetailDirector"
                    width: parent.width - 20
                    text: qsTr("Director: ") + column.sections.director
                    color: Qt.rgba(1, 1, 1, 0.75)
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        // Recommended for you: built once its placeholder shows.
        Item {
            width: parent.width
            visible: column.sections.hasTmdbId
            height: recommendations.visible ? recommendations.implicitHeight : 1
            VisibilityDetector {
                width: parent.width
                height: 1
                enabled: !column.sections.recommendationsShown
                // On the next turn: the report may show the section, and the change it announces
                // would otherwise reach this item's visible binding while that is being set.
                onVisibleFractionChanged: Qt.callLater(column.sections.reportRecommendationsVisible, visibleFraction)
            }
            Column {
                id: recommendations
                objectName: "vodDetailRecommendations"
                visible: column.sections.recommendationsShown && column.sections.recommendations.length > 0
                width: parent.width
                Item { width: 1; height: 24 }
                SectionTitle { text: qsTr("Recommended for you") }
                Item { width: 1; height: 12 }
                // A hovered card grows past its slot: the list reaches into the room around the
                // rail, so the card is not cut while cards that scroll past the ends still are.
                Item {
                    width: parent.width
                    height: column.sections.railHeight
                    ListView {
                        readonly property int room: 16
                        objectName: "detailRecommendationList"
                        x: -room
                        y: -room
                        width: parent.width + 2 * room
                        height: parent.height + 2 * room
                        leftMargin: room
                        rightMargin: room
                        orientation: ListView.Horizontal
                        spacing: 14
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: column.sections.recommendations
                        // The shared card in its compact form: the TMDB poster over the TMDB title.
                        delegate: ContentCard {
                            id: recoCard
                            required property var modelData
                            required property int index
                            // A horizontal list places its cards along x only.
                            y: ListView.view.room
                            objectName: "detailRecommendationCard"
                            width: column.sections.railCardWidth
                            cardHeight: column.sections.railHeight
                            poster: recoCard.modelData.posterUrl
                            name: recoCard.modelData.title
                            titleFontSize: column.sections.railTitleSize
                            titleColor: "#F2F2F2"
                            menuTarget: recoCard.modelData.menuTarget
                            tapAction: function() { column.sections.openRecommendation(recoCard, recoCard.index) }
                        }
                    }
                }
            }
        }

        // Other sources: built once its placeholder shows.
        Item {
            width: parent.width
            height: sources.visible ? sources.implicitHeight : 1
            VisibilityDetector {
                width: parent.width
                height: 1
                enabled: !column.sections.sourcesShown
                onVisibleFractionChanged: column.sections.reportSourcesVisible(visibleFraction)
            }
            Column {
                id: sources
                objectName: "vodDetailOtherSources"
                visible: column.sections.sourcesShown && column.sections.sources.length > 0
                width: parent.width
                Item { width: 1; height: 28 }
                Row {
                    spacing: 8
                    MaterialIcon { name: "source"; size: 15; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    SectionTitle { text: qsTr("Other sources"); anchors.verticalCenter: parent.verticalCenter }
                    Rectangle {
                        objectName: "vodDetailOtherSourcesBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 18
                        width: Math.max(18, badgeText.implicitWidth + 12)
                        radius: 9
                        color: Qt.rgba(1, 1, 1, 0.16)
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: String(column.sections.sources.length)
                            color: "white"
                            font.pixelSize: 10
                        }
                    }
                }
                Item { width: 1; height: 12 }
                ListView {
                    width: parent.width
                    height: 92
                    orientation: ListView.Horizontal
                    spacing: 10
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: column.sections.sources
                    delegate: Rectangle {
                        id: sourceCard
                        required property var modelData
                        required property int index
                        readonly property bool hovered: sourceHover.hovered
                        objectName: "vodDetailSourceCard"
                        width: 240
                        height: 92
                        radius: 14
                        color: Qt.rgba(1, 1, 1, hovered ? 0.10 : 0.04)
                        Behavior on color { ColorAnimation { duration: 160 } }
                        // Applied after the next frame, only when it changes; a card gone by
                        // then takes the change with it.
                        GlassHover { id: sourceHover; deferred: true }
                        HoverHandler {
                            id: sourcePointer
                            cursorShape: Qt.PointingHandCursor
                            onHoveredChanged: sourceHover.pointerChanged(sourcePointer.hovered)
                        }
                        Rectangle {
                            id: thumb
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 52
                            height: 76
                            radius: 8
                            color: "#1E1E22"
                            clip: true
                            MaterialIcon {
                                anchors.centerIn: parent
                                visible: thumbImage.status !== Image.Ready
                                name: "movie"
                                size: 22
                                color: Qt.rgba(1, 1, 1, 0.6)
                            }
                            Image {
                                id: thumbImage
                                anchors.fill: parent
                                source: sourceCard.modelData.thumbnail
                                sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                                sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                            }
                        }
                        Column {
                            anchors.left: thumb.right
                            anchors.leftMargin: 10
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Row {
                                width: parent.width
                                spacing: 8
                                // The copy's language: its country's letters, or a globe when
                                // it has none (no font here draws flag emoji).
                                Item {
                                    id: flagMark
                                    objectName: "vodDetailSourceFlag"
                                    visible: sourceCard.modelData.flag.length > 0
                                    width: 22
                                    height: 16
                                    Rectangle {
                                        anchors.fill: parent
                                        visible: flagCode.visible
                                        radius: 4
                                        color: Qt.rgba(1, 1, 1, 0.14)
                                    }
                                    Text {
                                        id: flagCode
                                        anchors.centerIn: parent
                                        visible: text.length > 0
                                        text: sourceCard.modelData.flagCode
                                        color: "white"
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 9
                                        font.weight: Font.DemiBold
                                    }
                                    MaterialIcon {
                                        anchors.centerIn: parent
                                        visible: !flagCode.visible
                                        name: "language"
                                        size: 15
                                        color: Qt.rgba(1, 1, 1, 0.7)
                                    }
                                }
                                Text {
                                    width: parent.width - (flagMark.visible ? flagMark.width + 8 : 0)
                                    text: sourceCard.modelData.title
                                    color: "white"
                                    font.pixelSize: 12
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                            }
                            Flow {
                                width: parent.width
                                spacing: 5
                                visible: sourceCard.modelData.tags.length > 0
                                Repeater {
                                    model: sourceCard.modelData.tags
                                    delegate: Rectangle {
                                        required property var modelData
                                        height: 16
                                        width: tagText.implicitWidth + 10
                                        radius: 6
                                        color: modelData.color
                                        Text {
                                            id: tagText
                                            anchors.centerIn: parent
                                            text: parent.modelData.text
                                            color: "white"
                                            font.pixelSize: 9
                                        }
                                    }
                                }
                            }
                        }
                        TapHandler { onTapped: column.sections.chooseSource(sourceCard, sourceCard.index) }
                    }
                }
            }
        }
    }
}
