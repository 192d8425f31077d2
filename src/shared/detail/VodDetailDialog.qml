import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// One open movie detail: the barrier, then a centred card or a bottom sheet holding the dialog's
// own navigator. A tap outside the card closes it; so do Escape and the close button.
FocusScope {
    id: dialog

    required property MovieDetailDialogHost host
    // What the pages inside find above them (DetailDialogActions::maybeOf).
    readonly property QtObject detailDialogActions: host
    required property DetailServices services
    // The series pane that may replace the movie in place.
    property SeriesDetailServices seriesServices: null

    readonly property bool sheet: host ? host.bottomSheet : false
    readonly property size sheetViewport: VodDetailLayout.bottomSheetViewport(width, height, 0)
    property Item currentPage: navigator.currentItem

    objectName: "vodDetailDialog"
    focus: true
    Keys.onEscapePressed: dialog.close()
    Component.onCompleted: forceActiveFocus()

    function close() {
        const host = dialog.host
        dialog.destroy()
        dialog.services.releaseHost(host)
    }

    // Barrier: black at 42 %.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.42)
    }

    // Any tap outside the pane shown now closes the dialog; the pane's own controls take
    // their presses first, and a drag of the card cancels the tap.
    TapHandler {
        onTapped: (point) => {
            const page = navigator.currentItem
            const pane = page ? page.paneItem : null
            if (!pane || !pane.contains(pane.mapFromItem(dialog, point.position)))
                dialog.close()
        }
    }
    // Nothing below the dialog gets the mouse.
    MouseArea {
        anchors.fill: parent
        z: -1
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: frame
        objectName: "vodDetailFrame"
        x: dialog.sheet ? 0 : 20
        y: dialog.sheet ? dialog.height - dialog.sheetViewport.height : 24
        width: dialog.sheet ? dialog.width : dialog.width - 40
        height: dialog.sheet ? dialog.sheetViewport.height : dialog.height - 48

        DetailSwipeNavigator {
            id: swipe
            anchors.fill: parent
            actions: dialog.host
            windowWidth: dialog.width

            StackView {
                id: navigator
                objectName: "vodDetailNavigator"
                anchors.fill: parent
                // Pages size themselves; the rest of the frame lets taps reach the barrier.
                initialItem: overlayComponent.createObject(null, { pageToken: dialog.host ? dialog.host.initialPage() : 0 })

                pushEnter: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 260; easing.type: Easing.OutCubic }
                }
                pushExit: Transition { }
                popEnter: Transition { }
                popExit: Transition {
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180; easing.type: Easing.InCubic }
                }
                replaceEnter: Transition {
                    NumberAnimation {
                        property: "x"
                        from: navigator.enterOffset * navigator.width
                        to: 0
                        duration: navigator.enterOffset === 0 ? 0 : 260
                        easing.type: Easing.OutCubic
                    }
                    NumberAnimation { property: "opacity"; from: navigator.enterOffset === 0 ? 0 : 1; to: 1; duration: 260; easing.type: Easing.OutCubic }
                }
                replaceExit: Transition {
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180; easing.type: Easing.InCubic }
                }

                property int enterOffset: 0
            }
        }
    }

    Connections {
        target: dialog.host
        function onPageRequested(token, kind, startOffset, replaceAll) {
            const component = kind === MovieDetailDialogHost.Movie ? overlayComponent
                : kind === MovieDetailDialogHost.Actor ? personComponent
                : kind === MovieDetailDialogHost.Series && dialog.seriesServices ? seriesComponent : plainPageComponent
            navigator.enterOffset = startOffset
            if (replaceAll)
                navigator.replace(null, component, { pageToken: token })
            else
                navigator.push(component, { pageToken: token })
        }
    }

    Component {
        id: overlayComponent
        VodDetailOverlay {
            host: dialog.host
            services: dialog.services
            windowWidth: dialog.width
            windowHeight: dialog.height
            availableWidth: frame.width
            availableHeight: frame.height
            onCloseRequested: dialog.close()
            StackView.onRemoved: destroy()
        }
    }

    // A person: the catalog's films and series they play in.
    Component {
        id: personComponent
        Item {
            id: personPage
            property int pageToken
            readonly property Item paneItem: personPanel
            width: frame.width
            height: frame.height
            PersonCatalogPanel {
                id: personPanel
                width: Math.min(1000, frame.width)
                maxHeight: Math.min(frame.height, 0.88 * dialog.height)
                x: (frame.width - width) / 2
                y: (frame.height - height) / 2
                services: dialog.services
                personId: dialog.host ? dialog.host.actorId(personPage.pageToken) : 0
                personName: dialog.host ? dialog.host.pageTitle(personPage.pageToken) : ""
                onBackRequested: navigator.depth > 1 ? navigator.pop() : dialog.close()
            }
            StackView.onRemoved: {
                if (dialog.host)
                    dialog.host.releasePage(pageToken)
                destroy()
            }
        }
    }

    Component {
        id: seriesComponent
        SeriesDetailOverlay {
            services: dialog.seriesServices
            movieServices: dialog.services
            movieHost: dialog.host
            moviePageToken: pageToken
            bottomSheet: dialog.sheet
            windowWidth: dialog.width
            windowHeight: dialog.height
            availableWidth: frame.width
            availableHeight: frame.height
            onCloseRequested: dialog.close()
            onBackRequested: navigator.depth > 1 ? navigator.pop() : dialog.close()
            StackView.onRemoved: destroy()
        }
    }

    // A series without its services shown inside the movie dialog: a plain page with its name until
    // their own panes exist.
    Component {
        id: plainPageComponent
        Rectangle {
            id: plainPage
            property int pageToken
            readonly property Item paneItem: plainPage
            width: Math.min(frame.width, 0.85 * dialog.width)
            height: Math.min(frame.height, 0.88 * dialog.height)
            x: (frame.width - width) / 2
            y: (frame.height - height) / 2
            radius: AppTheme.borderRadiusXl
            color: "#15171C"
            Text {
                anchors.centerIn: parent
                text: dialog.host ? dialog.host.pageTitle(parent.pageToken) : ""
                color: "white"
                font.pixelSize: 30
                font.weight: Font.Bold
            }
            GlassIconButton {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 8
                icon: "close"
                backgroundColor: Qt.rgba(0, 0, 0, 0.55)
                onPressed: navigator.depth > 1 ? navigator.pop() : dialog.close()
            }
            StackView.onRemoved: {
                if (dialog.host)
                    dialog.host.releasePage(pageToken)
                destroy()
            }
        }
    }
}
