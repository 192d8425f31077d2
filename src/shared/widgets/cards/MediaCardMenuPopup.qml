import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The card menu's popup; made by the menu for one opening and destroyed after it.
Menu {
    id: menu

    // [{action, label, icon}]
    property var entries: []
    // Told the chosen action, or dismissed.
    property var choice: null

    function openAt(x, y) {
        menu.popup(x, y)
    }

    padding: 4
    onClosed: Qt.callLater(function() { if (menu.choice) menu.choice.dismiss() })

    background: SquircleShape {
        implicitWidth: 220
        radius: AppTheme.borderRadius
        // Opaque on the light page, where the text under it would show through.
        color: Qt.rgba(AppTheme.surface2.r, AppTheme.surface2.g, AppTheme.surface2.b, AppTheme.light ? 1 : 0.9)
        borderColor: AppTheme.light ? AppTheme.monoOverlay(0.13) : Qt.rgba(1, 1, 1, 0.12)
        borderWidth: 1
    }

    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            id: item
            required property var modelData
            objectName: "mediaCardMenu_" + modelData.action
            text: modelData.label
            height: 48
            contentItem: Row {
                spacing: 8
                Item {
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property bool svg: item.modelData.icon.indexOf("/") >= 0
                    MaterialIcon {
                        visible: !parent.svg
                        name: parent.svg ? "" : item.modelData.icon
                        size: 16
                        color: AppTheme.textMuted
                    }
                    NavSvgIcon {
                        visible: parent.svg
                        source: parent.svg ? item.modelData.icon : ""
                        size: 16
                        color: AppTheme.textMuted
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData.label
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
            onTriggered: if (menu.choice) menu.choice.choose(item.modelData.action)
        }
        onObjectAdded: function(index, object) { menu.insertItem(index, object) }
        onObjectRemoved: function(index, object) { menu.removeItem(object) }
    }
}
