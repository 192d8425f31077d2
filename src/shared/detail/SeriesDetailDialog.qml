import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// One open series detail: the barrier, then a centred pane or a bottom sheet holding the
// dialog's own navigator. A tap outside the pane closes it; so do Escape and the close button
// while the navigator holds only one page.
FocusScope {
    id: dialog

    required property SeriesDetailDialogHost host
    required property SeriesDetailServices services
    property DetailServices movieServices: null

    // Cards inside the pages find the host through this name.
    readonly property QtObject detailDialogActions: host
    readonly property bool sheet: host ? host.bottomSheet : false
    readonly property size sheetViewport: SeriesDetailLayout.bottomSheetViewport(width, height, 0)

    objectName: "seriesDetailDialog"
    focus: true
    Keys.onEscapePressed: dialog.back()
    Component.onCompleted: forceActiveFocus()

    function close() {
        const host = dialog.host
        dialog.destroy()
        dialog.services.releaseHost(host)
    }
    // Back inside the dialog's navigator when it can go back, else close.
    function back() {
        if (navigator.depth > 1)
            navigator.pop()
        else
            dialog.close()
    }

    // Barrier: black at 42 %.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.42)
    }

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
        objectName: "seriesDetailFrame"
        x: dialog.sheet ? 0 : 20
        y: dialog.sheet ? dialog.height - dialog.sheetViewport.height : 24
        width: dialog.sheet ? dialog.width : dialog.width - 40
        height: dialog.sheet ? dialog.sheetViewport.height : dialog.height - 48

        DetailSwipeNavigator {
            anchors.fill: parent
            actions: dialog.host
            windowWidth: dialog.width

            StackView {
                id: navigator
                objectName: "seriesDetailNavigator"
                anchors.fill: parent
                initialItem: seriesComponent.createObject(null, { pageToken: dialog.host ? dialog.host.initialPage() : 0 })

                property int enterOffset: 0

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
            }
        }
    }

    Connections {
        target: dialog.host
        function onPageRequested(token, kind, startOffset, replaceAll) {
            const component = kind === SeriesDetailDialogHost.Series ? seriesComponent
                : !dialog.movieServices ? plainPageComponent
                : kind === SeriesDetailDialogHost.Actor ? personComponent : movieComponent
            navigator.enterOffset = startOffset
            if (replaceAll)
                navigator.replace(null, component, { pageToken: token })
            else
                navigator.push(component, { pageToken: token })
        }
    }

    Component {
        id: seriesComponent
        SeriesDetailOverlay {
            host: dialog.host
            services: dialog.services
            movieServices: dialog.movieServices
            windowWidth: dialog.width
            windowHeight: dialog.height
            availableWidth: frame.width
            availableHeight: frame.height
            onCloseRequested: dialog.close()
            onBackRequested: dialog.back()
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
                objectName: "seriesDetailPersonPanel"
                width: Math.min(1000, frame.width)
                maxHeight: Math.min(frame.height, 0.88 * dialog.height)
                x: (frame.width - width) / 2
                y: (frame.height - height) / 2
                services: dialog.movieServices
                personId: dialog.host ? dialog.host.actorId(personPage.pageToken) : 0
                personName: dialog.host ? dialog.host.pageTitle(personPage.pageToken) : ""
                onBackRequested: dialog.back()
            }
            // The navigator made this page from its component and destroys it itself.
            StackView.onRemoved: if (dialog.host) dialog.host.releasePage(pageToken)
        }
    }

    // A movie that replaced the series: the movie pane, playable, as the movie dialog shows a
    // series pane the other way round.
    Component {
        id: movieComponent
        VodDetailOverlay {
            services: dialog.movieServices
            seriesHost: dialog.host
            seriesPageToken: pageToken
            bottomSheet: dialog.sheet
            windowWidth: dialog.width
            windowHeight: dialog.height
            availableWidth: frame.width
            availableHeight: frame.height
            onCloseRequested: dialog.close()
            StackView.onRemoved: destroy()
        }
    }

    // Without the movie services (tests of the series pane alone): a plain page with the name.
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
                onPressed: dialog.back()
            }
            StackView.onRemoved: {
                if (dialog.host)
                    dialog.host.releasePage(pageToken)
                destroy()
            }
        }
    }
}
