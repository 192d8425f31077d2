import QtQuick

// Keeps keyboard focus out of a shell branch that is not the active one: a disabled subtree
// takes neither key presses nor focus traversal.
Item {
    id: branch

    property int branchIndex: 0
    property int activeIndex: 0
    readonly property bool active: branchIndex === activeIndex

    enabled: active
}
