import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Orvanel.Shared
import Orvanel.Features.Live

// The Live TV tab: the channel area under a sticky header (title, view selector, category
// pills). The state lives in LiveScreenModel; this file only lays it out.
Item {
    id: screen

    required property LiveServices services
    property AppRouter router: null

    readonly property real topInset: 194

    objectName: "liveScreen"
    clip: true

    function announce() {
        if (visible && router)
            router.notePageShown("LiveScreen", "/live")
    }
    onVisibleChanged: announce()
    Component.onCompleted: announce()

    LiveScreenModel {
        id: liveModel
        services: screen.services
        active: screen.visible
    }

    // The channel area, under the header.
    Item {
        id: channelLayer
        anchors.fill: parent

        Loader {
            id: channelView
            anchors.fill: parent
            // Kept while a list reloads, so a quick category switch does not rebuild the view.
            visible: liveModel.bodyState === "channels" || liveModel.bodyState === "preview"
            sourceComponent: liveModel.viewMode === "guide" ? guideView : gridView
        }

        BusyIndicator {
            objectName: "liveRing"
            anchors.horizontalCenter: parent.horizontalCenter
            y: screen.topInset + 40
            width: 36
            height: 36
            running: visible
            visible: liveModel.bodyState === "loading" || liveModel.bodyState === "searching"
        }

        AppStatusMessage {
            objectName: "liveStatus"
            anchors.horizontalCenter: parent.horizontalCenter
            y: screen.topInset + 28
            width: Math.min(maxWidth, parent.width - 56)
            height: implicitHeight
            visible: liveModel.bodyState === "error" || liveModel.bodyState === "searchFailed" || liveModel.bodyState === "empty"
            compact: liveModel.bodyState === "empty"
            icon: liveModel.bodyState === "error" ? "cloud_off" : "search_off"
            title: liveModel.bodyState === "error" ? qsTr("Live TV could not load")
                 : liveModel.bodyState === "searchFailed" ? qsTr("Search could not finish")
                 : qsTr("No channels found")
            message: liveModel.bodyState === "error" ? (liveModel.loadFailure !== "" ? liveModel.loadFailure
                                                                                  : qsTr("Check the provider connection, then try opening Live TV again."))
                   : liveModel.bodyState === "searchFailed" ? qsTr("The live catalogue could not be filtered right now.")
                   : qsTr("Try another search, or choose a different category.")
            actionLabel: liveModel.bodyState === "error" ? qsTr("Retry") : ""
            actionIcon: "refresh"
            action: liveModel.bodyState === "error" ? function() { liveModel.retry() } : null
        }
    }

    NoPlaylistMessage {
        anchors.horizontalCenter: parent.horizontalCenter
        y: screen.topInset + 28
        width: Math.min(maxWidth, parent.width - 56)
        height: implicitHeight
        visible: liveModel.bodyState === "noPlaylist"
        openDialog: function() { liveModel.openPlaylistDialog() }
    }

    Component {
        id: gridView
        GridView {
            id: channelGrid
            objectName: "liveGrid"
            // From the window's height: the page's own shrinks while the shell's status pills
            // show below it, and the tiles must not move under the pointer then.
            readonly property real tileHeight:
                liveModel.gridTileHeight(Window.height > 0 ? Window.height : screen.height)
            anchors.fill: parent
            anchors.leftMargin: 28
            anchors.rightMargin: 14
            topMargin: screen.topInset + 28
            bottomMargin: 28
            cellWidth: width / 6
            cellHeight: tileHeight + 14
            model: liveModel.channels
            boundsBehavior: Flickable.StopAtBounds
            // Tiles scrolled out are handed to the rows scrolled in: building and tearing down
            // a screenful of tiles (with their shadow and mask layers) at each step of a long
            // scroll held the UI thread for seconds on a large catalog.
            reuseItems: true
            activeFocusOnTab: true
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            Keys.onPressed: (event) => { event.accepted = gridKeys.handle(event) }
            ScrollBar.vertical: ScrollBar {
                objectName: "liveGridScrollBar"
                policy: ScrollBar.AsNeeded
            }
            delegate: LiveLogoTile {
                width: channelGrid.cellWidth - 14
                height: channelGrid.tileHeight
                live: liveModel
                services: screen.services
            }

            // The keyboard's place in the grid.
            Rectangle {
                objectName: "liveGridFocusRing"
                z: 10
                // Placed among the tiles, so it scrolls with them.
                parent: channelGrid.contentItem
                visible: channelGrid.activeFocus && gridKeys.ringShown && channelGrid.currentItem !== null
                x: channelGrid.currentItem ? channelGrid.currentItem.x - 4 : 0
                y: channelGrid.currentItem ? channelGrid.currentItem.y - 4 : 0
                width: channelGrid.cellWidth - 14 + 8
                height: channelGrid.tileHeight + 8
                radius: AppTheme.borderRadius + 4
                color: "transparent"
                border.width: 2
                border.color: AppTheme.accent
            }

            CatalogGridKeyboard {
                id: gridKeys
                grid: channelGrid
                topInset: screen.topInset + 28
                bottomInset: 28
                onActivated: function(index) {
                    const tile = channelGrid.currentItem
                    if (tile)
                        liveModel.openChannel(tile.streamId, tile.name, tile.icon)
                }
            }
        }
    }

    Component {
        id: guideView
        // One column of rows: the same keys as the logo grid move through it.
        GridView {
            id: guide
            objectName: "liveGuide"
            anchors.fill: parent
            anchors.leftMargin: 28
            anchors.rightMargin: 28
            topMargin: screen.topInset + 28
            bottomMargin: 28
            cellWidth: width
            cellHeight: 108 + 10
            model: liveModel.channels
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            activeFocusOnTab: true
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            Keys.onPressed: (event) => { event.accepted = guideKeys.handle(event) }
            ScrollBar.vertical: ScrollBar {
                objectName: "liveGuideScrollBar"
                policy: ScrollBar.AsNeeded
            }
            delegate: LiveGuideRow {
                width: guide.width
                live: liveModel
                services: screen.services
            }

            // The keyboard's place in the guide.
            Rectangle {
                objectName: "liveGuideFocusRing"
                z: 10
                parent: guide.contentItem
                visible: guide.activeFocus && guideKeys.ringShown && guide.currentItem !== null
                x: guide.currentItem ? guide.currentItem.x - 4 : 0
                y: guide.currentItem ? guide.currentItem.y - 4 : 0
                width: guide.width + 8
                height: 108 + 8
                radius: AppTheme.borderRadiusSm + 4
                color: "transparent"
                border.width: 2
                border.color: AppTheme.accent
            }

            CatalogGridKeyboard {
                id: guideKeys
                grid: guide
                topInset: screen.topInset + 28
                bottomInset: 28
                onActivated: function(index) {
                    const row = guide.currentItem
                    if (row)
                        liveModel.openChannel(row.streamId, row.name, row.icon)
                }
            }
        }
    }

    // Down or Page Down in the shell's search field hands the keys to the channels, so the
    // keyboard is not left in the field once the viewer has typed.
    SearchFieldHandOff {
        visible: liveModel.bodyState === "channels" || liveModel.bodyState === "preview"
        target: channelView.item
    }

    // The sticky header.
    CatalogStickyHeaderSurface {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        backdrop: channelLayer

        // Under the shell's top bar.
        Item { width: 1; height: 80 }

        Row {
            id: titleRow
            x: 28
            width: parent.width - 56
            height: 40
            spacing: 16

            Text {
                objectName: "liveTitle"
                width: parent.width - modeSelector.width - 16
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Live TV")
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 28
                font.weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Rectangle {
                id: modeSelector
                width: Math.min(260, modes.implicitWidth + 6)
                height: 40
                radius: 20
                color: AppTheme.monoOverlay(0.06)
                border.color: AppTheme.monoOverlay(0.1)

                Row {
                    id: modes
                    anchors.centerIn: parent
                    spacing: 2
                    Repeater {
                        model: ["logos", "guide"]
                        delegate: Rectangle {
                            id: segment
                            required property string modelData
                            readonly property bool current: liveModel.viewMode === modelData
                            readonly property string label: liveModel.modeLabel(modelData, AppL10n.localeName)
                            objectName: modelData === "logos" ? "liveModeLogos" : "liveModeGuide"
                            width: segmentRow.implicitWidth + 24
                            height: 34
                            radius: 17
                            color: current ? AppTheme.selectedFill
                                 : segmentHover.hovered ? AppTheme.monoOverlay(0.08) : "transparent"
                            Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }

                            Row {
                                id: segmentRow
                                anchors.centerIn: parent
                                spacing: 7
                                MaterialIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: segment.modelData === "logos" ? "grid_view" : "calendar_view_week"
                                    size: 16
                                    color: segment.current ? AppTheme.onSelectedFill : AppTheme.text
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: segment.label
                                    color: segment.current ? AppTheme.onSelectedFill : AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                }
                            }
                            HoverHandler {
                                id: segmentHover
                                cursorShape: Qt.PointingHandCursor
                            }
                            TapHandler {
                                onTapped: liveModel.viewMode = segment.modelData
                            }
                            ToolTip.visible: segmentHover.hovered
                            ToolTip.text: label
                            ToolTip.delay: 500
                        }
                    }
                }
            }
        }

        Item { width: 1; height: 18 }

        // Category pills, or their status.
        Item {
            width: parent.width
            height: 38

            Row {
                objectName: "liveCategoriesUnavailable"
                x: 28
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                visible: liveModel.categoriesState === "error"
                MaterialIcon {
                    name: "tune"
                    size: 18
                    color: AppTheme.textMuted
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: qsTr("Categories unavailable")
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            ListView {
                id: pills
                objectName: "livePills"
                anchors.fill: parent
                anchors.leftMargin: 28
                anchors.rightMargin: 28
                height: 38
                visible: liveModel.categoriesState === "data"
                orientation: ListView.Horizontal
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                // Favourites and "All" lead the pills of the visible categories.
                model: [{ "kind": "favorites" }, { "kind": "all" }].concat(liveModel.categoryPills.map(function(c) {
                    return { "kind": "category", "id": c.id, "name": c.name }
                }))
                delegate: GlassPill {
                    required property var modelData
                    required property int index
                    objectName: modelData.kind === "favorites" ? "livePillFavorites"
                              : modelData.kind === "all" ? "livePillAll" : "livePill_" + modelData.id
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    label: modelData.kind === "favorites" ? qsTr("Favorites")
                         : modelData.kind === "all" ? qsTr("All") : modelData.name
                    svgIcon: modelData.kind === "favorites" ? "qrc:/orvanel/assets/icons/category/heart.svg" : ""
                    firstInRow: index === 0
                    selected: modelData.kind === "favorites" ? liveModel.selectionKind === "favorites"
                            : modelData.kind === "all" ? liveModel.selectionKind === "all"
                            : liveModel.selectionKind === "category" && liveModel.selectedCategoryId === modelData.id
                    onTapped: {
                        if (modelData.kind === "favorites")
                            liveModel.selectFavorites()
                        else if (modelData.kind === "all")
                            liveModel.selectAll()
                        else
                            liveModel.selectCategory(modelData.id)
                    }
                }
            }
        }
    
        Item { width: 1; height: 18 }
    }
}
