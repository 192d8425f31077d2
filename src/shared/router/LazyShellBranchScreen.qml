import QtQuick
import Orvanel.Shared

// A shell branch that is built the first time it becomes the current branch and then stays
// built; until then it is an empty transparent box.
ShellBranchExcludeInactiveFocus {
    id: lazy

    property Component sourceComponent
    property bool shown: false
    readonly property alias item: loader.item

    onActiveChanged: if (active) shown = true
    Component.onCompleted: if (active) shown = true

    Loader {
        id: loader
        anchors.fill: parent
        active: lazy.shown
        sourceComponent: lazy.sourceComponent
    }
}
