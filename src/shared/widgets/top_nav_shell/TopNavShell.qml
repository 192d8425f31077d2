import QtQuick
import Orvanel.Shared

// The page around the four main branches: the ambient background, the branch pages under a
// floating top bar, the status pills and the profile drawer.
Item {
    id: shell

    required property AppRouter router
    // The branch container; moved into the shell's branch layer.
    property Item branches

    onBranchesChanged: placeBranches()
    Component.onCompleted: placeBranches()

    function placeBranches() {
        if (!branches)
            return
        branches.parent = branchLayer
        branches.anchors.fill = branchLayer
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    Item {
        id: branchLayer
        anchors.fill: parent
    }
}
