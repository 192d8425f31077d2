import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// One branch tab of the top bar: icon and label (labels only in wide windows; narrower the
// label is the tooltip), filled while selected.
Item {
    id: tab

    property string label
    property url iconSource
    property bool showLabel: true
    property bool selected: false
    signal tapped()

    readonly property bool hovered: mouse.containsMouse
    readonly property color ink: selected ? AppTheme.onSelectedFill : (hovered ? AppTheme.text : AppTheme.textMuted)

    implicitWidth: Math.max(38, content.implicitWidth + (showLabel ? 28 : 20))
    implicitHeight: 46
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checked: selected

    SquircleShape {
        anchors.fill: parent
        radius: 22
        color: tab.selected
            ? Qt.rgba(AppTheme.selectedFill.r, AppTheme.selectedFill.g, AppTheme.selectedFill.b, AppTheme.light ? 0.92 : 0.96)
            : (tab.hovered ? AppTheme.monoOverlay(0.14) : "transparent")
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 7
        NavSvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            source: tab.iconSource
            size: 18
            color: tab.ink
        }
        Text {
            visible: tab.showLabel
            anchors.verticalCenter: parent.verticalCenter
            text: tab.label
            color: tab.ink
            font.family: AppTheme.fontFamily
            font.weight: Font.Medium
            font.pixelSize: 13
            lineHeight: 1.0
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.tapped()
    }

    ToolTip.visible: !tab.showLabel && tab.hovered
    ToolTip.text: tab.label
    ToolTip.delay: 500
}
