import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The series detail's extra sections for the series dialog's deferred slots: "Other sources",
// "Recommended for you" and "Cast". The pane hands one shared model to each slot and names the
// slot's section (empty: all three); cards act through the dialog's actions found above them.
Column {
    id: extras

    property alias services: ownModel.services
    property SeriesDetailExtrasModel model: ownModel
    // "sources", "recommendations", "cast", or empty for every section.
    property string section: ""
    property real shortestSide: 1080

    function shows(name) { return extras.section === "" || extras.section === name }

    spacing: 0
    onShortestSideChanged: extras.model.setShortestSide(shortestSide)
    // The pane builds the deferred slots only once they scroll into view; their lookups start here.
    Component.onCompleted: {
        extras.model.setShortestSide(shortestSide)
        if (shows("recommendations"))
            extras.model.sectionShown("recommendations")
        if (shows("sources"))
            extras.model.sectionShown("sources")
    }

    SeriesDetailExtrasModel { id: ownModel }

    component SectionTitle: Text {
        color: "white"
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

        // Other sources.
        Item {
            width: parent.width
            visible: extras.shows("sources")
            height: sources.visible ? sources.implicitHeight : 0
            Column {
                id: sources
                objectName: "seriesDetailOtherSources"
                visible: extras.model.sources.length > 0
                width: parent.width
                Item { width: 1; height: 28 }
                Row {
                    spacing: 8
                    MaterialIcon { name: "source"; size: 15; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    SectionTitle { text: qsTr("Other sources"); anchors.verticalCenter: parent.verticalCenter }
                    Rectangle {
                        objectName: "seriesDetailOtherSourcesBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 18
                        width: Math.max(18, badgeText.implicitWidth + 12)
                        radius: 9
                        color: Qt.rgba(1, 1, 1, 0.16)
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: String(extras.model.sources.length)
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
                    model: extras.model.sources
                    delegate: Rectangle {
                        id: sourceCard
                        required property var modelData
                        required property int index
                        readonly property bool hovered: sourceHover.hovered
                        objectName: "seriesDetailSourceCard"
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
                                name: "tv"
                                size: 22
                                color: Qt.rgba(1, 1, 1, 0.6)
                            }
                            Image {
                                id: thumbImage
                                anchors.fill: parent
                                source: sourceCard.modelData.thumbnail
                                // Decoded at the drawn size, not the file's.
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
                                Text {
                                    width: parent.width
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
                        TapHandler { onTapped: extras.model.chooseSource(sourceCard, sourceCard.index) }
                    }
                }
            }
        }
        // Recommended for you (only with a TMDB id).
        Item {
            width: parent.width
            visible: extras.shows("recommendations") && extras.model.hasTmdbId
            height: recommendations.visible ? recommendations.implicitHeight : 0
            Column {
                id: recommendations
                objectName: "seriesDetailRecommendations"
                visible: extras.model.recommendations.length > 0
                width: parent.width
                Item { width: 1; height: 24 }
                SectionTitle { text: qsTr("Recommended for you") }
                Item { width: 1; height: 12 }
                // A hovered card grows past its slot: the list reaches into the room around the
                // rail, so the card is not cut while cards that scroll past the ends still are.
                Item {
                    width: parent.width
                    height: extras.model.railHeight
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
                        model: extras.model.recommendations
                        // The shared card in its compact form: the TMDB poster over the TMDB title.
                        delegate: ContentCard {
                            id: recoCard
                            required property var modelData
                            required property int index
                            // A horizontal list places its cards along x only.
                            y: ListView.view.room
                            objectName: "detailRecommendationCard"
                            width: extras.model.railCardWidth
                            cardHeight: extras.model.railHeight
                            poster: recoCard.modelData.posterUrl
                            name: recoCard.modelData.title
                            titleFontSize: extras.model.railTitleSize
                            titleColor: "#F2F2F2"
                            menuTarget: recoCard.modelData.menuTarget
                            tapAction: function() { extras.model.openRecommendation(recoCard, recoCard.index) }
                        }
                    }
                }
            }
        }

        // Cast: loading, carousel or the provider's cast text.
        Column {
            objectName: "seriesDetailCastSection"
            visible: extras.shows("cast") && extras.model.castState !== "none"
            width: parent.width
            Item { width: 1; height: extras.model.castState === "fallback" ? 20 : 24 }
            SectionTitle { text: qsTr("Cast") }
            Item { width: 1; height: extras.model.castState === "fallback" ? 8 : 12 }
            Item {
                visible: extras.model.castState === "loading"
                width: parent.width
                height: 100
                ProgressBar {
                    indeterminate: true
                    width: 200
                    height: 4
                }
            }
            ListView {
                objectName: "seriesDetailCastList"
                visible: extras.model.castState === "carousel"
                width: parent.width
                height: 120
                orientation: ListView.Horizontal
                spacing: 14
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: extras.model.castState === "carousel" ? extras.model.cast : []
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
                        onClicked: extras.model.openActor(castCard, castCard.index)
                    }
                }
            }
        }

}
