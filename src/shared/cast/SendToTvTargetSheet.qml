import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// Send to TV's choice of target: a bottom sheet with one row per device.
Popup {
    id: sheet

    property string heading
    // [{name}]
    property var targets: []
    property var choice: null

    objectName: "sendToTvTargetSheet"
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 0
    height: Math.min(column.implicitHeight + 32, parent ? parent.height * 0.8 : 400)
    modal: true
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: Qt.callLater(function() { if (sheet.choice) sheet.choice.dismiss() })

    background: Rectangle {
        color: AppTheme.surface
        radius: AppTheme.borderRadiusXl
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    contentItem: Column {
        id: column
        spacing: 4
        Text {
            width: parent.width
            bottomPadding: 8
            text: sheet.heading
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Repeater {
            model: sheet.targets
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "sendToTvTarget_" + index
                width: column.width
                height: 48
                radius: AppTheme.borderRadius
                color: Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, area.containsMouse ? 0.10 : 0.0)
                Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutCubic } }
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    MaterialIcon { name: "tv"; size: 20; color: AppTheme.textMuted }
                    Text {
                        text: modelData.name
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (sheet.choice) sheet.choice.choose(String(index))
                        sheet.close()
                    }
                }
            }
        }
    }
}
