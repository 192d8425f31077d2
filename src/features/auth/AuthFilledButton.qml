import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// A full-width button of the account screen and the sheet: filled (primary) or outlined,
// with a 20 px ring in place of its label while busy.
Item {
    id: button

    property string text
    property bool busy: false
    property bool outlined: false
    property real buttonHeight: 48
    property Component leading: null
    signal clicked()

    implicitHeight: buttonHeight
    opacity: enabled || busy ? 1 : 0.5
    activeFocusOnTab: enabled

    Accessible.role: Accessible.Button
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.outlined ? (mouse.containsMouse && button.enabled ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
                               : (mouse.containsMouse && button.enabled ? Qt.tint(AppTheme.selectedFill, Qt.rgba(0.5, 0.5, 0.5, 0.12))
                                                                        : AppTheme.selectedFill)
        border.width: button.outlined || button.activeFocus ? 1 : 0
        border.color: button.activeFocus ? AppTheme.textMuted
                                         : (AppTheme.light ? Qt.rgba(0, 0, 0, 0.2) : Qt.rgba(1, 1, 1, 0.2))
    }
    Row {
        anchors.centerIn: parent
        spacing: 10
        visible: !button.busy
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: button.leading
            active: button.leading !== null
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.outlined ? AppTheme.text : AppTheme.onSelectedFill
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
    BusyIndicator {
        objectName: "buttonProgress"
        anchors.centerIn: parent
        width: 20
        height: 20
        padding: 0
        visible: button.busy
        running: button.busy
        contentItem: Item {
            implicitWidth: 20
            implicitHeight: 20
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                running: button.busy
            }
            Canvas {
                anchors.fill: parent
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = 2
                    ctx.strokeStyle = button.outlined ? AppTheme.text : AppTheme.onSelectedFill
                    ctx.beginPath()
                    ctx.arc(10, 10, 9, 0, Math.PI * 1.5)
                    ctx.stroke()
                }
            }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Keys.onSpacePressed: button.clicked()
}
