import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The page around the four main branches: the background, the branch pages under a floating
// top bar (logo, tabs, search, AI search, settings, avatar), the status pills at the bottom
// right, and the profile drawer sliding in from the right edge.
Item {
    id: shell

    required property AppRouter router
    property TopNavShellServices services: null
    property AppUpdateStatusSource updateStatus: null
    // The branch container; moved into the shell's branch layer.
    property Item branches

    readonly property alias model: model

    onBranchesChanged: placeBranches()
    Component.onCompleted: placeBranches()

    // A screen's title in the current language; `language` makes the binding follow a change.
    function titleOf(screen, language) {
        return language !== undefined ? shell.router.screenTitle(screen) : screen
    }

    function placeBranches() {
        if (!branches)
            return
        branches.parent = branchLayer
        branches.anchors.fill = branchLayer
    }

    TopNavShellModel {
        id: model
        services: shell.services
        windowWidth: shell.width
        onSearchControllerReplaced: function(text) { search.replaceText(text) }
    }

    // The shell content: the background, the pages, the bar and the pills.
    Item {
        id: content
        // The pages blurred once for every frosted panel above them (capsules, status pills).
        readonly property Item frostedBackdrop: shellBlur
        anchors.fill: parent

        // The band at the bottom that the status pills take while any is shown: the pages end
        // above it, so a pill never lies over a page's controls or rows, however tall the
        // column grows. Its top follows the column's height, which the pills change as they come
        // and go.
        readonly property real statusDockHeight: pills.height > 0 ? Math.ceil(pills.height) + 16 : 0
        property real shownDockHeight: statusDockHeight
        Behavior on shownDockHeight { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

        SharedBackdropBlur {
            id: shellBlur
            backdrop: backdropLayer
            sigma: 18
            // Only the band under the bar, with room for the blur's reach.
            region: Qt.rect(0, 0, content.width, Math.ceil((bar.y + bar.height + 40) / 64) * 64)
        }
        // The pills' frost: only the background lies behind them.
        SharedBackdropBlur {
            id: dockBlur
            backdrop: content.statusDockHeight > 0 ? shellBackground : null
            sigma: 18
            region: Qt.rect(0, Math.max(0, content.height - content.statusDockHeight - 40), content.width,
                            Math.min(content.height, content.statusDockHeight + 40))
        }

        Item {
            id: backdropLayer
            anchors.fill: parent

            // Washed with the colour of the artwork under the pointer (or the hero's).
            AppShellAmbientBackgroundLayer {
                id: shellBackground
                objectName: "shellBackground"
                anchors.fill: parent
            }

            Item {
                id: branchLayer
                objectName: "branchLayer"
                anchors.fill: parent
                anchors.bottomMargin: content.shownDockHeight
                // Nothing of a page reaches into the pills' band, to the eye or to the pointer.
                clip: true
            }
        }

        Item {
            id: bar
            objectName: "topBar"
            x: 20
            y: 12
            width: parent.width - 40
            height: 56

            Row {
                id: logoGroup
                anchors.verticalCenter: parent.verticalCenter
                Item {
                    objectName: "homeLogo"
                    width: logo.width
                    height: 28
                    opacity: logoMouse.containsMouse ? 0.88 : 1
                    Behavior on opacity { NumberAnimation { duration: 160 } }
                    AppLogo {
                        id: logo
                        logoHeight: 28
                    }
                    MouseArea {
                        id: logoMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: model.goBranch(0)
                    }
                }
                BetaBadge {
                    source: shell.updateStatus
                }
            }

            // The primary capsule, centred in what the logo and actions leave.
            Item {
                id: primarySlot
                x: logoGroup.width + 14
                width: bar.width - logoGroup.width - actions.width - 28
                height: parent.height

                // The capsule's width with the search closed, kept while the search is open:
                // the row lays its children out a frame after the search's width moves, so
                // the width of the moment is no measure of where the tabs belong.
                property real closedCapsuleWidth: 0
                Binding on closedCapsuleWidth {
                    when: search.width === search.model.closedWidth
                    value: primary.width
                    restoreMode: Binding.RestoreNone
                }

                AppleGlassCapsule {
                    id: primary
                    objectName: "primaryCapsule"
                    x: model.primaryCapsuleX(primarySlot.width, primarySlot.closedCapsuleWidth, search.model.closedWidth)
                    anchors.verticalCenter: parent.verticalCenter
                    backdrop: shellBlur

                    Repeater {
                        model: ["home", "tv", "movies", "series"]
                        delegate: AppleNavTab {
                            required property string modelData
                            required property int index
                            objectName: "tab" + index
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            label: shell.titleOf(shell.router.branchScreen(index), AppL10n.localeName)
                            iconSource: "qrc:/orvanel/assets/icons/navbar/" + modelData + ".svg"
                            showLabel: model.showTabLabels
                            selected: model.currentBranchIndex === index
                            onTapped: model.goBranch(index)
                        }
                    }
                    Item { width: 6; height: 1 }
                    AppleSearchControl {
                        id: search
                        objectName: "searchControl"
                        anchors.verticalCenter: parent.verticalCenter
                        controllerText: model.searchText
                        onHandOn: function(text) { model.handOnSearch(text) }
                        Connections {
                            target: search.field
                            function onTextEdited() { model.setSearchText(search.field.text) }
                        }
                    }
                    Item { width: 2; height: 1 }
                    AiSearchHero {
                        id: aiSearchHero
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 36
                        NavIconButton {
                            objectName: "aiSearchButton"
                            size: 36
                            iconSize: 36 * 0.48
                            icon: "auto_awesome"
                            hoverInk: AppTheme.accent
                            tooltip: shell.titleOf("AiSearchScreen", AppL10n.localeName)
                            onTapped: {
                                aiSearchHero.launch()
                                model.openAiSearch()
                            }
                        }
                    }
                }
            }

            AppleGlassCapsule {
                id: actions
                objectName: "actionsCapsule"
                anchors.right: parent.right
                backdrop: shellBlur

                NavIconButton {
                    objectName: "settingsButton"
                    icon: "settings"
                    tooltip: shell.titleOf("SettingsScreen", AppL10n.localeName)
                    onTapped: model.openSettings()
                }
                Item { width: 4; height: 1 }
                Item {
                    id: avatarButton
                    objectName: "avatarButton"
                    width: 44
                    height: 44
                    readonly property bool hovered: avatarMouse.containsMouse
                    readonly property color accent: model.accentColor
                    Rectangle {
                        anchors.fill: parent
                        radius: 22
                        color: Qt.rgba(avatarButton.accent.r, avatarButton.accent.g, avatarButton.accent.b,
                                       avatarButton.hovered ? 0.52 : 0.38)
                        border.width: 1.4
                        border.color: AppTheme.monoOverlay(avatarButton.hovered ? 0.45 : 0.18)
                        Behavior on color { ColorAnimation { duration: 160 } }
                    }
                    ProfileAvatarContent {
                        objectName: "avatarContent"
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        avatarId: model.avatarId
                        textSize: 21
                        iconSize: 22
                    }
                    MouseArea {
                        id: avatarMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: model.openProfileDrawer()
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Manage profiles")
                    ToolTip.delay: 500
                }
            }
        }

        ShellStatusPills {
            id: pills
            objectName: "statusPills"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            services: shell.services
            windowWidth: shell.width
            frostedBackdrop: dockBlur
        }
    }

    // The drawer overlay, while mounted.
    Loader {
        anchors.fill: parent
        active: model.drawerMounted
        sourceComponent: ProfileDrawerOverlay {
            objectName: "drawerOverlay"
            drawerWidth: model.drawerWidth
            shown: model.drawerVisible
            backdrop: content
            onDismissed: model.dismissProfileDrawer()

            ProfileSwitcherDrawer {
                objectName: "profileDrawer"
                anchors.fill: parent
                profiles: model.profiles
                hasActiveProfile: model.hasActiveProfile
                activeName: model.activeProfileName
                activeAvatarId: model.avatarId
                accent: model.accentColor
                onChooseProfile: function(profileId) { model.chooseProfile(profileId) }
                onManage: model.manageProfiles()
                onClose: model.dismissProfileDrawer()
            }
        }
    }
}
