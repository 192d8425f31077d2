import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Vod

// The page of the "/vod" branch: the body (the movie grid, its loading ring or a status
// message) scrolls under the sticky header with the title and the pills row. The model holds
// the mode, the routing of searches and the cold landing.
Item {
    id: screen

    required property VodServices services
    property AppRouter router
    property string path

    objectName: "vodScreen"
    clip: true

    readonly property alias screenModel: model

    // The pill at `index`; the other arguments are what the entry depends on.
    function pillEntry(index, categories, discovery, favorites, downloads, language) {
        if (index === 0)
            return { key: "", label: qsTr("Discovery"), icon: "", selected: discovery }
        if (index === 1)
            return { key: "__favorites__", label: qsTr("Favorites"),
                     icon: "qrc:/orvanel/assets/icons/category/heart.svg", selected: favorites }
        if (index === 2)
            return { key: "__downloaded__", label: qsTr("Downloads"),
                     icon: "qrc:/orvanel/assets/icons/category/download.svg", selected: downloads }
        const c = categories[index - 3]
        return c ? { key: c.id, label: c.name, icon: "", selected: c.selected }
                 : { key: "", label: "", icon: "", selected: false }
    }

    function announce() {
        if (visible && router)
            router.notePageShown("VodScreen", path)
    }
    onVisibleChanged: announce()
    Component.onCompleted: announce()

    VodScreenModel {
        id: model
        objectName: "vodScreenModel"
        services: screen.services
    }

    // --- body ---
    Item {
        id: body
        anchors.fill: parent

        BusyIndicator {
            objectName: "vodLoading"
            visible: model.bodyState === "loading"
            running: visible
            anchors.horizontalCenter: parent.horizontalCenter
            y: 194 + (parent.height - 194 - height) / 2
        }

        AppStatusMessage {
            objectName: "vodLoadError"
            visible: model.bodyState === "error"
            width: Math.min(420, parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 194 + Math.max(0, (parent.height - 194 - height) / 2)
            compact: true
            maxWidth: 420
            icon: "cloud_off"
            title: qsTr("Movies could not load")
            message: model.loadFailure !== "" ? model.loadFailure
                                              : qsTr("Check the provider connection, then try opening Movies again.")
            actionLabel: qsTr("Retry")
            actionIcon: "refresh"
            action: function() { model.retry() }
        }

        AppStatusMessage {
            objectName: "vodSearchFailed"
            visible: model.bodyState === "searchFailed"
            width: Math.min(420, parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 194 + Math.max(0, (parent.height - 194 - height) / 2)
            compact: true
            maxWidth: 420
            icon: "search_off"
            // The same English texts in every language.
            title: qsTr("Search could not finish") // English in every language
            message: "The movie catalogue could not be filtered right now."
        }

        NoPlaylistMessage {
            visible: model.bodyState === "noPlaylist"
            width: Math.min(420, parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 194 + Math.max(0, (parent.height - 194 - height) / 2)
            openDialog: function() { model.openPlaylistDialog() }
        }

        Loader {
            id: discovery
            objectName: "vodDiscoveryLoader"
            anchors.fill: parent
            active: model.bodyState === "discovery"
            visible: active
            sourceComponent: VodDiscoveryBody {
                services: screen.services
            }
        }

        // Discovery without a movie at all (a playlist of channels only) shows the empty grid's
        // message, not a blank page.
        MovieGrid {
            objectName: "vodGrid"
            anchors.fill: parent
            visible: model.bodyState === "grid"
                || (model.bodyState === "discovery" && discovery.item !== null && discovery.item.bodyModel.noMovies)
            movies: model.grid
            services: screen.services
        }
    }

    // --- sticky header: the catalog screens' shared surface, over the blurred body ---
    CatalogStickyHeaderSurface {
        id: header
        objectName: "vodStickyHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: implicitHeight
        backdrop: body

        Item { width: 1; height: 76 }

        Text {
            objectName: "vodTitle"
            x: 28
            width: parent.width - 56
            topPadding: 8
            height: 36 + 8
            text: qsTr("Movies")
            color: AppTheme.text
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 28
            font.weight: Font.Medium
        }

        Item { width: 1; height: 18 }

        ListView {
            id: pills
            objectName: "vodPills"
            width: parent.width
            height: 38
            orientation: ListView.Horizontal
            leftMargin: 28
            rightMargin: 28
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Discovery, Favorites, Downloads, then the visible categories. A count keeps the
            // delegates (and the row's scroll) when only the selection changes.
            model: 3 + screen.screenModel.categoryPills.length

            delegate: GlassPill {
                required property int index
                readonly property var entry: screen.pillEntry(index, screen.screenModel.categoryPills,
                    screen.screenModel.discoverySelected, screen.screenModel.favoritesSelected,
                    screen.screenModel.downloadsSelected, AppL10n.localeName)
                objectName: "vodPill_" + index
                height: 36
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                label: entry.label
                svgIcon: entry.icon
                selected: entry.selected
                ToolTip.visible: iconOnly && hovered
                ToolTip.text: label
                onTapped: index === 0 ? screen.screenModel.selectDiscovery()
                                      : screen.screenModel.selectPill(entry.key)
            }

            // The wheel scrolls the row sideways.
            WheelHandler {
                onWheel: (event) => {
                    const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                    pills.contentX = Math.max(pills.originX - pills.leftMargin,
                        Math.min(pills.contentX - delta,
                                 pills.originX + pills.contentWidth + pills.rightMargin - pills.width))
                }
            }
        }

        Item { width: 1; height: 18 }
    }
}
