import QtQuick
import QtQuick.Layouts
import Orvanel.Shared

// The shell around the four main branches, side by side in an indexed stack: home is built
// at once, the others the first time they are opened; hidden branches take no focus.
Item {
    id: shell

    required property AppRouter router
    readonly property int currentIndex: router.currentBranchIndex

    StackLayout {
        anchors.fill: parent
        currentIndex: shell.currentIndex

        ShellBranchExcludeInactiveFocus {
            branchIndex: 0
            activeIndex: shell.currentIndex
            RoutePlaceholder {
                anchors.fill: parent
                router: shell.router
                screen: shell.router.branchScreen(0)
                path: shell.router.branchPath(0)
            }
        }

        LazyShellBranchScreen {
            branchIndex: 1
            activeIndex: shell.currentIndex
            sourceComponent: RoutePlaceholder {
                router: shell.router
                screen: shell.router.branchScreen(1)
                path: shell.router.branchPath(1)
            }
        }
        LazyShellBranchScreen {
            branchIndex: 2
            activeIndex: shell.currentIndex
            sourceComponent: RoutePlaceholder {
                router: shell.router
                screen: shell.router.branchScreen(2)
                path: shell.router.branchPath(2)
            }
        }
        LazyShellBranchScreen {
            branchIndex: 3
            activeIndex: shell.currentIndex
            sourceComponent: RoutePlaceholder {
                router: shell.router
                screen: shell.router.branchScreen(3)
                path: shell.router.branchPath(3)
            }
        }
    }
}
