import QtQuick
import Orvanel.Shared

// A section built only once more than 12 % of its one-pixel placeholder has been on screen,
// and kept built from then on.
Item {
    id: lazy

    // The section to build.
    property Component sectionComponent

    implicitHeight: gate.built ? (loader.item ? loader.item.implicitHeight : 0) : 1

    SeriesLazySectionGate { id: gate }
    Component.onDestruction: gate.dispose()

    VisibilityDetector {
        width: parent.width
        height: 1
        visible: !gate.built
        onVisibleFractionChanged: (fraction) => gate.reportVisibleFraction(fraction)
    }

    Loader {
        id: loader
        width: parent.width
        active: gate.built
        sourceComponent: lazy.sectionComponent
    }
}
