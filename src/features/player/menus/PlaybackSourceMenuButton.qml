import QtQuick
import Orvanel.Shared
import Orvanel.Features.Player

// The source button of the bars (shown with more than one source) and its sheet: Auto and
// one row per source, the playing one marked; a pick closes the sheet, then switches.
PlayerIconButton {
    id: button

    required property PlayerScreenModel model
    // The bar's own condition (on-demand bars: movies and episodes only).
    property bool allowed: true
    readonly property bool available: allowed && sourceMenu.available

    objectName: "playerSourceButton"
    visible: available
    icon: "tune"
    size: 20
    buttonSize: 40
    action: function() { if (sourceMenu._openSourcesSheet()) sourceSheet.open() }

    PlayerSourceMenu {
        id: sourceMenu
        services: button.model.services
        router: button.model.router
    }

    PlayerBottomSheet {
        id: sourceSheet
        objectName: "playerSourceSheet"
        title: sourceMenu.sheetTitle
        icon: "tune"
        handles: button.model.tvHandles
        sheetHeight: sourceSheet.parent ? sourceMenu.sheetHeight(sourceSheet.parent.width, sourceSheet.parent.height) : 400

        ListView {
            objectName: "playerSourceList"
            anchors.fill: parent
            bottomMargin: 16
            clip: true
            model: sourceMenu.rows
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
                        sourceSheet.close()
                        sourceMenu.pick(index)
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
