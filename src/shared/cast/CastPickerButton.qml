import QtQuick
import Orvanel.Shared

// A small clickable of the cast picker: an icon, a label or both, with hover feedback.
Rectangle {
    id: button

    property string icon: ""
    property string label: ""
    property bool filled: false

    signal clicked()

    implicitWidth: row.implicitWidth + (label !== "" ? 24 : 12)
    implicitHeight: 36
    radius: AppTheme.borderRadius
    color: filled ? AppTheme.accent
                  : Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, area.containsMouse ? 0.12 : 0.0)
    opacity: filled && area.containsMouse ? 0.85 : 1
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutCubic } }
    Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
    Accessible.role: Accessible.Button
    Accessible.name: label

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        MaterialIcon {
            visible: button.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: button.icon
            size: 18
            color: button.filled ? AppTheme.onSelectedFill : AppTheme.text
        }
        Text {
            visible: button.label !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            color: button.filled ? AppTheme.onSelectedFill : AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
