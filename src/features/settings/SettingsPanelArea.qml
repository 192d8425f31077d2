import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Settings

// The scrolling column of the settings screen: the active category's header, then its panel.
// One scroll position serves every category.
Flickable {
    id: area

    required property SettingsScreenModel screenModel
    property Component panel
    property real maxColumnWidth: 1120

    objectName: "settingsPanelArea"
    contentWidth: width
    contentHeight: column.height + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar { }

    Column {
        id: column
        x: 24
        y: 24
        width: Math.min(area.maxColumnWidth, area.width) - 48
        spacing: 24

        Row {
            width: column.width
            spacing: 16
            SettingsIconBadge {
                anchors.verticalCenter: parent.verticalCenter
                size: 52
                outlineIcon: area.screenModel.activeIcon
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: column.width - 68
                spacing: 4
                Text {
                    objectName: "settingsPanelTitle"
                    width: parent.width
                    text: area.screenModel.activeTitle
                    elide: Text.ElideRight
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "settingsPanelSubtitle"
                    width: parent.width
                    text: area.screenModel.activeSubtitle
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.textDim
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
            }
        }

        Loader {
            objectName: "settingsPanelLoader"
            width: column.width
            sourceComponent: area.panel
            onLoaded: item.width = Qt.binding(function() { return width })
        }
    }
}
