import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Player

// The page of "/player/:type/:id". The router keeps this page when a channel or an episode
// replaces the location in place; the model then reopens with the new parameters.
Rectangle {
    id: screen

    required property PlayerScreenServices services
    property AppRouter router

    objectName: "playerScreen"
    color: screenModel.miniPlayerActive ? "transparent" : "black"

    function announce() {
        if (router && router.screen === "PlayerScreen")
            router.notePageShown("PlayerScreen", router.path)
    }
    Component.onCompleted: announce()

    Connections {
        target: screen.router
        function onPageChanged() { screen.announce() }
    }

    PlayerScreenModel {
        id: screenModel
        objectName: "playerScreenModel"
        services: screen.services
        router: screen.router
        // Empty once the router has moved on; the model ignores that.
        args: screen.router ? screen.router.playerArgs : ({})
        onInitialFocusRequested: stage.rootFocus.forceActiveFocus()
        onRootFocusRequested: stage.rootFocus.forceActiveFocus()
        onCastDiagnosticsRequested: (text) => { castDiagnostics.text = text; castDiagnostics.open() }
        // An open dialog, sheet or menu keeps the controls shown.
        covered: Overlay.overlay ? Overlay.overlay.children.length > 0 : false
    }

    CastDiagnosticDialog {
        id: castDiagnostics
        parent: Overlay.overlay
        copy: function (text) { screenModel.copyToClipboard(text) }
    }

    PlayerStage {
        id: stage
        anchors.fill: parent
        model: screenModel
    }

    // The model tells the card when a tray or the mini player covers it.
    NextUpOverlay {
        anchors.fill: parent
        monitor: screenModel.nextUp
        controlsVisible: screenModel.controlsVisible
    }
}
