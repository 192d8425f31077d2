import QtQuick
import QtQuick.Layouts
import Orvanel.Shared
import Orvanel.Features.Vod
import Orvanel.Features.Live
import Orvanel.Features.Series
import Orvanel.Features.Home

// The shell around the four main branches, side by side in an indexed stack: home is built
// at once, the others the first time they are opened; hidden branches take no focus. The
// navigation shell takes the branch container into its layers.
Item {
    id: page

    required property AppRouter router
    property TopNavShellServices shellServices: null
    property AppUpdateStatusSource updateStatus: null
    property LiveServices liveServices: null

    property VodServices vodServices
    property SeriesServices seriesServices
    property HomeServices homeServices

    TopNavShell {
        anchors.fill: parent
        router: page.router
        services: page.shellServices
        updateStatus: page.updateStatus
        branches: branchContainer
    }

    ShellBranchActiveIndexScope {
        id: branchContainer
        anchors.fill: parent
        activeBranchIndex: page.router.currentBranchIndex

        ShellNavigationContext {
            anchors.fill: parent
            shell: page.router

            StackLayout {
                anchors.fill: parent
                currentIndex: page.router.currentBranchIndex

                ShellBranchExcludeInactiveFocus {
                    branchIndex: 0
                    Loader {
                        anchors.fill: parent
                        sourceComponent: page.homeServices ? homeScreen : homePlaceholder
                    }
                }
                LazyShellBranchScreen {
                    branchIndex: 1
                    sourceComponent: page.liveServices ? liveScreen : livePlaceholder
                }
                LazyShellBranchScreen {
                    branchIndex: 2
                    sourceComponent: page.vodServices ? vodScreen : vodPlaceholder
                }
                LazyShellBranchScreen {
                    branchIndex: 3
                    sourceComponent: page.seriesServices ? seriesScreen : seriesPlaceholder
                }
            }
        }
    }

    Component {
        id: homeScreen
        HomeScreen {
            services: page.homeServices
            router: page.router
            path: page.router.branchPath(0)
        }
    }
    Component {
        id: homePlaceholder
        RoutePlaceholder {
            router: page.router
            screen: page.router.branchScreen(0)
            path: page.router.branchPath(0)
        }
    }
    Component {
        id: vodScreen
        VodScreen {
            services: page.vodServices
            router: page.router
            path: page.router.branchPath(2)
        }
    }
    Component {
        id: vodPlaceholder
        RoutePlaceholder {
            router: page.router
            screen: page.router.branchScreen(2)
            path: page.router.branchPath(2)
        }
    }
    Component {
        id: seriesScreen
        SeriesScreen {
            services: page.seriesServices
            router: page.router
            path: page.router.branchPath(3)
        }
    }
    Component {
        id: seriesPlaceholder
        RoutePlaceholder {
            router: page.router
            screen: page.router.branchScreen(3)
            path: page.router.branchPath(3)
        }
    }
    Component {
        id: liveScreen
        LiveScreen {
            services: page.liveServices
            router: page.router
        }
    }
    Component {
        id: livePlaceholder
        RoutePlaceholder {
            router: page.router
            screen: page.router.branchScreen(1)
            path: page.router.branchPath(1)
        }
    }
}
