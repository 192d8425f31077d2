import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// The page of "/settings": a back button and the title, then the categories in a sidebar
// (from 760 px) or a strip of chips, and the active category's header and panel.
Rectangle {
    id: screen

    required property SettingsServices services
    property AppRouter router
    property string path
    // The profile management panel, in its embedded form (the profiles feature provides it).
    property Component profilesPanel: null

    readonly property SettingsScreenModel model: screenModel

    objectName: "settingsScreen"
    gradient: Gradient {
        GradientStop { position: 0; color: AppTheme.surface2 }
        GradientStop { position: 0.42; color: AppTheme.background }
    }

    Component.onCompleted: if (router) router.notePageShown("SettingsScreen", path)

    SettingsScreenModel {
        id: screenModel
        router: screen.router
        bodyWidth: body.width
    }

    Item {
        id: topBar
        width: parent.width
        height: 60
        NavIconButton {
            objectName: "settingsBack"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            icon: "arrow_back"
            iconSize: 24
            tooltip: qsTr("Back")
            onTapped: screenModel.leaveSettings()
        }
        Text {
            objectName: "settingsTitle"
            x: 68
            anchors.verticalCenter: parent.verticalCenter
            text: screenModel.screenTitle
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 17
            font.weight: Font.Medium
        }
    }

    Item {
        id: body
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Loader {
            anchors.fill: parent
            sourceComponent: screenModel.wide ? wideBody : narrowBody
        }
    }

    Component {
        id: wideBody
        Item {
            objectName: "settingsWideBody"
            Rectangle {
                id: sidebar
                objectName: "settingsSidebar"
                width: 236
                height: parent.height
                color: AppTheme.monoOverlay(0.025)
                Flickable {
                    anchors.fill: parent
                    anchors.margins: 12
                    contentHeight: sideColumn.height
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Column {
                        id: sideColumn
                        width: parent.width
                        spacing: 6
                        Repeater {
                            model: screenModel.categories
                            delegate: SettingsSidebarTile {
                                required property var modelData
                                width: sideColumn.width
                                category: modelData
                                onSelected: screenModel.selectCategory(modelData.index)
                            }
                        }
                    }
                }
            }
            Rectangle {
                x: sidebar.width
                width: 1
                height: parent.height
                color: AppTheme.monoOverlay(0.08)
            }
            SettingsPanelArea {
                x: sidebar.width + 1
                width: parent.width - x
                height: parent.height
                maxColumnWidth: 1120
                screenModel: screen.model
                panel: screen.panelFor(screen.model.activeKey)
            }
        }
    }

    Component {
        id: narrowBody
        Item {
            objectName: "settingsNarrowBody"
            ListView {
                id: strip
                objectName: "settingsStrip"
                width: parent.width
                height: 58
                orientation: ListView.Horizontal
                spacing: 6
                leftMargin: 12
                rightMargin: 12
                clip: true
                model: screenModel.categories
                delegate: SettingsCategoryChip {
                    required property var modelData
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    category: modelData
                    onSelected: screenModel.selectCategory(modelData.index)
                }
            }
            SettingsPanelArea {
                y: strip.height
                width: parent.width
                height: parent.height - y
                maxColumnWidth: width
                screenModel: screen.model
                panel: screen.panelFor(screen.model.activeKey)
            }
        }
    }

    function panelFor(key) {
        switch (key) {
        case "appearance": return appearancePanel
        case "playback": return playbackPanel
        case "account": return accountPanel
        case "subscription": return subscriptionPanel
        case "catalog": return catalogPanel
        case "information": return informationPanel
        case "storage": return storagePanel
        default: return null
        }
    }

    Component {
        id: appearancePanel
        AppearancePanel {
            services: screen.services
        }
    }
    Component {
        id: accountPanel
        AccountPanel {
            services: screen.services
            router: screen.router
        }
    }
    Component {
        id: playbackPanel
        PlaybackPanel {
            services: screen.services
        }
    }
    Component {
        id: subscriptionPanel
        SubscriptionPanel {
            services: screen.services
            router: screen.router
            profilesPanel: screen.profilesPanel
        }
    }
    Component {
        id: catalogPanel
        ContentPanel {
            services: screen.services
            router: screen.router
        }
    }
    Component {
        id: informationPanel
        InformationPanel {
            services: screen.services
        }
    }
    Component {
        id: storagePanel
        StoragePanel {
            services: screen.services
        }
    }
}
