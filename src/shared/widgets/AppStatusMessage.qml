import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The centred panel shown instead of content when a list is empty, a search finds nothing or
// loading failed, with an optional action button (shown only with both a label and an action).
Item {
    id: status

    // A Material icon name.
    property string icon
    property string title
    property string message
    property string actionLabel
    // function(): the action.
    property var action: null
    property string actionIcon: "refresh"
    property bool compact: false
    property real maxWidth: 420
    property Item backdrop: null
    // Dark colours whatever the appearance: for a panel over a black layer (the player's).
    property bool onDark: false
    readonly property bool darkInk: !onDark && AppTheme.light
    readonly property color titleColor: onDark ? "#F0F0F0" : AppTheme.text
    readonly property color mutedColor: onDark ? "#A0A0A0" : AppTheme.textMuted
    function overlay(alpha) { return status.darkInk ? Qt.rgba(0, 0, 0, alpha) : Qt.rgba(1, 1, 1, alpha) }

    readonly property bool showsMessage: message.trim().length > 0
    readonly property bool showsAction: typeof action === "function" && actionLabel.length > 0
    readonly property real panelRadius: compact ? AppTheme.borderRadius : AppTheme.borderRadiusLg

    // The natural width is the widest allowed: read from the panel, it would loop through the
    // width a layout gives back.
    implicitWidth: maxWidth
    implicitHeight: panel.height

    Item {
        id: panel
        anchors.centerIn: parent
        width: status.width > 0 ? Math.min(status.maxWidth, status.width) : status.maxWidth
        height: column.implicitHeight + 44
        layer.enabled: true
        layer.effect: DropShadow {
            verticalOffset: 14
            radius: 26
            samples: 53
            color: AppTheme.shadow(0.18)
            transparentBorder: true
        }

        SquircleMask {
            id: blurMask
            anchors.fill: parent
            radius: status.panelRadius
            visible: false
        }

        TvAwareBackdropBlur {
            anchors.fill: parent
            sigma: 18
            backdrop: status.backdrop
            layer.enabled: blurs
            layer.effect: OpacityMask {
                maskSource: blurMask
            }
        }

        SquircleShape {
            id: panelShape
            anchors.fill: parent
            radius: status.panelRadius
            color: status.overlay(status.compact ? 0.06 : 0.08)
            borderWidth: 1
            borderColor: status.overlay(0.11)
        }

        Column {
            id: column
            x: 22
            y: 22
            width: parent.width - 44

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: status.compact ? 38 : 52
                height: width
                radius: width / 2
                color: status.overlay(0.08)
                border.width: 1
                border.color: status.overlay(0.13)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: status.icon
                    size: status.compact ? 20 : 26
                    color: status.mutedColor
                }
            }
            Item { width: 1; height: status.compact ? 10 : 14 }
            Text {
                width: parent.width
                text: status.title
                color: status.titleColor
                font.family: AppTheme.fontFamily
                font.weight: Font.DemiBold
                font.pixelSize: status.compact ? 13 : 15
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 7; visible: status.showsMessage }
            Text {
                visible: status.showsMessage
                width: parent.width
                text: status.message
                color: status.mutedColor
                font.family: AppTheme.fontFamily
                font.pixelSize: status.compact ? 12 : 13 // 11.5 rounded: Qt pixel sizes are whole
                lineHeight: 1.45
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: status.compact ? 12 : 16; visible: status.showsAction }
            Button {
                id: actionButton
                objectName: "statusAction"
                visible: status.showsAction
                anchors.horizontalCenter: parent.horizontalCenter
                leftPadding: 14
                rightPadding: 14
                topPadding: 10
                bottomPadding: 10
                onClicked: status.action()
                contentItem: Row {
                    spacing: 6
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: status.actionIcon
                        size: 17
                        color: status.titleColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: status.actionLabel
                        color: status.titleColor
                        font.family: AppTheme.fontFamily
                        font.weight: Font.Medium
                        font.pixelSize: 13
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: status.overlay(0.1)
                }
            }
        }
    }
}
