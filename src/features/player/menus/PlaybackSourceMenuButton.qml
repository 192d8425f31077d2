import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The source button of the bars (shown with more than one source) and its sheet: Auto and
// one row per source, the playing one marked; a pick closes the sheet, then switches.
PlayerIconButton {
    id: button

    required property PlayerScreenModel model

    objectName: "playerSourceButton"
    visible: menu.available
    icon: "tune"
    size: 20
    buttonSize: 40
    action: function() { if (menu._openSourcesSheet()) sheet.open() }

    PlayerSourceMenu {
        id: menu
        services: button.model.services
        router: button.model.router
    }

    PlayerBottomSheet {
        id: sheet
        objectName: "playerSourceSheet"
        title: menu.sheetTitle
        icon: "tune"
        handles: button.model.tvHandles
        sheetHeight: sheet.parent ? menu.sheetHeight(sheet.parent.width, sheet.parent.height) : 400

        ListView {
            objectName: "playerSourceList"
            anchors.fill: parent
            bottomMargin: 16
            clip: true
            model: menu.rows
            delegate: Column {
                required property var modelData
                required property int index
                width: ListView.view.width
                PlayerSubItem {
                    objectName: "playerSourceRow" + index
                    width: parent.width
                    label: modelData.label
                    selected: modelData.selected
                    onTapped: {
                        sheet.close()
                        menu.pick(index)
                    }
                }
                Rectangle {
                    visible: modelData.divider
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.12)
                }
            }
        }
    }
}
