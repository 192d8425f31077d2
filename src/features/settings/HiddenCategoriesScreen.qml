import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// The page of "/settings/hidden-categories": tabs Movies, Series and Live TV, a search, and
// one switch per category (on: hidden). Without a search the rows can be dragged into a new
// order by their handles.
Rectangle {
    id: screen

    required property SettingsServices services
    property AppRouter router
    property string path
    readonly property HiddenCategoriesModel model: pageModel
    readonly property real rowHeight: 56

    objectName: "hiddenCategoriesScreen"
    color: AppTheme.background

    Component.onCompleted: if (router) router.notePageShown("HiddenCategoriesScreen", path)

    HiddenCategoriesModel {
        id: pageModel
        services: screen.services
        router: screen.router
    }

    Column {
        id: header
        width: parent.width
        Item {
            width: parent.width
            height: 60
            NavIconButton {
                objectName: "hiddenCategoriesBack"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                icon: "arrow_back"
                iconSize: 24
                tooltip: qsTr("Back")
                onTapped: pageModel.goBack()
            }
            Text {
                x: 68
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Hidden categories")
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Medium
            }
        }
        TabBar {
            id: tabs
            objectName: "hiddenCategoriesTabs"
            width: parent.width
            height: 48
            currentIndex: pageModel.tab
            onCurrentIndexChanged: pageModel.tab = currentIndex
            background: Rectangle { color: "transparent" }
            Repeater {
                model: pageModel.tabTitles
                TabButton {
                    id: tabButton
                    required property string modelData
                    required property int index
                    objectName: "hiddenCategoriesTab" + index
                    text: modelData
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    contentItem: Text {
                        text: tabButton.text
                        font: tabButton.font
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: tabButton.checked ? AppTheme.text : AppTheme.textMuted
                    }
                    background: Item {
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 2
                            color: tabButton.checked ? AppTheme.text : AppTheme.monoOverlay(0.08)
                        }
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: 64
            TextField {
                id: searchField
                objectName: "hiddenCategoriesSearch"
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: qsTr("Search categories…")
                leftPadding: 40
                text: pageModel.search
                onTextEdited: pageModel.search = text
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                background: Rectangle {
                    radius: AppTheme.borderRadiusSm
                    color: AppTheme.monoOverlay(0.05)
                    border.width: 1
                    border.color: searchField.activeFocus ? AppTheme.monoOverlay(0.3) : AppTheme.monoOverlay(0.1)
                }
                MaterialIcon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: AppTheme.textDim
                }
            }
        }
    }

    Item {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        BusyIndicator {
            anchors.centerIn: parent
            visible: pageModel.status === "loading"
            running: visible
        }
        AppStatusMessage {
            objectName: "hiddenCategoriesStatus"
            anchors.centerIn: parent
            visible: pageModel.status !== "loading" && pageModel.status !== "list"
            compact: true
            maxWidth: 420
            icon: pageModel.status === "error" ? "cloud_off"
                : pageModel.status === "noMatch" ? "search_off"
                : pageModel.tab === 0 ? "movie" : pageModel.tab === 1 ? "tv" : "live_tv"
            title: pageModel.statusTitle
            message: pageModel.statusMessage
        }

        ListView {
            id: list
            objectName: "hiddenCategoriesList"
            anchors.fill: parent
            visible: pageModel.status === "list"
            clip: true
            model: pageModel.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            property int dragFrom: -1

            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: "category-" + modelData.id
                width: list.width
                height: screen.rowHeight
                z: handleArea.drag.active ? 10 : 1

                Item {
                    id: content
                    width: row.width
                    height: row.height
                    scale: handleArea.drag.active ? 1.015 : 1

                    Rectangle {
                        anchors.fill: parent
                        color: handleArea.drag.active ? AppTheme.surface : (rowArea.containsMouse ? AppTheme.monoOverlay(0.04) : "transparent")
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: pageModel.tapRow(row.modelData.id)
                    }
                    Item {
                        id: handle
                        x: 8
                        width: 40
                        height: 48
                        anchors.verticalCenter: parent.verticalCenter
                        visible: pageModel.reorderEnabled
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "drag_indicator"
                            size: 22
                            color: AppTheme.textDim
                        }
                        MouseArea {
                            id: handleArea
                            objectName: "dragHandle"
                            anchors.fill: parent
                            enabled: pageModel.reorderEnabled
                            hoverEnabled: true
                            cursorShape: Qt.SizeVerCursor
                            drag.target: content
                            drag.axis: Drag.YAxis
                            ToolTip.visible: containsMouse && !drag.active
                            ToolTip.text: pageModel.reorderTooltip
                            onReleased: {
                                const slot = Math.round(content.y / screen.rowHeight)
                                const finalIndex = Math.max(0, Math.min(list.count - 1, row.index + slot))
                                content.y = 0
                                if (finalIndex !== row.index)
                                    pageModel.reorder(row.index, finalIndex > row.index ? finalIndex + 1 : finalIndex)
                            }
                        }
                    }
                    Text {
                        x: 56
                        width: parent.width - x - toggle.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.name
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                    Switch {
                        id: toggle
                        objectName: "categorySwitch"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        checked: row.modelData.hidden
                        onToggled: {
                            const wanted = checked
                            checked = Qt.binding(function() { return row.modelData.hidden })
                            pageModel.toggle(row.modelData.id, wanted)
                        }
                    }
                    Rectangle {
                        visible: row.index < list.count - 1
                        anchors.bottom: parent.bottom
                        x: 16
                        width: parent.width - 32
                        height: 1
                        color: AppTheme.monoOverlay(0.07)
                    }
                }
            }
        }
    }
}
