import QtQuick
import Orvanel.Shared
import Orvanel.Features.Home

// A rail section shown after `delay` ms; until then the loading bar. Both with 28 px above.
HomeDeferredRail {
    id: rail

    property Component sourceComponent

    implicitHeight: 28 + (rail.ready ? section.height : placeholder.height)
    height: implicitHeight

    RailLoadingBar {
        id: placeholder
        y: 28
        visible: !rail.ready
    }

    Loader {
        id: section
        y: 28
        width: rail.width
        active: rail.ready
        sourceComponent: rail.sourceComponent
    }
}
