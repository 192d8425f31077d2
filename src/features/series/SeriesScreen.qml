import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Series

// The page of the "/series" branch: the body (the discovery rails, the series grid, its loading
// ring or a status message) scrolls under the pinned header with the title and the pills row. The model holds
// the mode, the routing of searches, the cold landing and the return from hidden categories.
Item {
    id: screen

    required property SeriesServices services
    property AppRouter router
    property string path

    objectName: "seriesScreen"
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
            router.notePageShown("SeriesScreen", path)
    }
    onVisibleChanged: announce()
    Component.onCompleted: announce()

    SeriesScreenModel {
        id: model
        objectName: "seriesScreenModel"
        services: screen.services
    }

    // --- body ---
    Item {
        id: body
        anchors.fill: parent

        BusyIndicator {
            objectName: "seriesLoading"
            visible: model.bodyState === "loading"
            running: visible
            anchors.horizontalCenter: parent.horizontalCenter
            y: header.height + (parent.height - header.height - height) / 2
        }

        AppStatusMessage {
            objectName: "seriesLoadError"
            visible: model.bodyState === "error"
            width: Math.min(420, parent.width - 44)
            anchors.horizontalCenter: parent.horizontalCenter
            y: header.height + Math.max(22, (parent.height - header.height - height) / 2)
            compact: false
            maxWidth: 420
            icon: "cloud_off"
            title: qsTr("Series could not load")
            message: model.loadFailure !== "" ? model.loadFailure
                                              : qsTr("Check the provider connection, then try opening Series again.")
            actionLabel: qsTr("Retry")
            actionIcon: "refresh"
            action: function() { model.retry() }
        }

        AppStatusMessage {
            objectName: "seriesSearchFailed"
            visible: model.bodyState === "searchFailed"
            width: Math.min(420, parent.width - 44)
            anchors.horizontalCenter: parent.horizontalCenter
            y: header.height + Math.max(22, (parent.height - header.height - height) / 2)
            compact: false
            maxWidth: 420
            icon: "search_off"
            // The same English texts in every language.
            title: qsTr("Search could not finish") // English in every language
            message: "The series catalogue could not be filtered right now."
        }

        NoPlaylistMessage {
            visible: model.bodyState === "noPlaylist"
            width: Math.min(420, parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            y: header.height + Math.max(22, (parent.height - header.height - height) / 2)
            openDialog: function() { model.openPlaylistDialog() }
        }

        Loader {
            id: discovery
            objectName: "seriesDiscoveryLoader"
            anchors.fill: parent
            active: model.bodyState === "discovery"
            visible: active
            sourceComponent: SeriesDiscoveryBody {
                services: screen.services
                topInset: header.height
            }
        }

        // Discovery without a series at all (a playlist of channels only) shows the empty grid's
        // message, not a blank page.
        SeriesGrid {
            objectName: "seriesGrid"
            anchors.fill: parent
            visible: model.bodyState === "grid"
                || (model.bodyState === "discovery" && discovery.item !== null && discovery.item.bodyModel.noSeries)
            series: model.grid
            services: screen.services
            topInset: header.height
        }
    }

    // --- pinned header ---
    CatalogStickyHeaderSurface {
        id: header
        objectName: "seriesStickyHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        backdrop: body

        // The room of the top bar.
        Item { width: 1; height: 76 }

        Text {
            objectName: "seriesTitle"
            x: 28
            width: parent.width - 56
            topPadding: 8
            height: 36 + 8
            text: qsTr("Series")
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
            objectName: "seriesPills"
            width: parent.width
            height: 38
            orientation: ListView.Horizontal
            leftMargin: 28
            rightMargin: 28
            spacing: 8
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
                objectName: "seriesPill_" + index
                height: 36
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                label: entry.label
                svgIcon: entry.icon
                selected: entry.selected
                ToolTip.visible: iconOnly && hovered
                ToolTip.text: label
                onTapped: index === 0 ? screen.screenModel._setMode()
                                      : screen.screenModel._selectCatalogCategory(entry.key)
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
