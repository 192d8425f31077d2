import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The rounded pill button of the glass family: a text or an SVG icon; hover is applied after
// the next frame and only when it changes.
Item {
    id: pill

    property string label
    property string svgIcon
    property bool selected: false
    // On artwork or video: the media overlay and fixed light and dark content colours.
    property bool overMedia: false
    // TV layout only.
    property Item focusNode: null
    property bool inFocusRow: false
    property bool firstInRow: false
    property bool lastInRow: false

    readonly property bool hovered: hover.hovered
    readonly property bool focused: false
    readonly property bool iconOnly: svgIcon.length > 0

    signal tapped()

    function overlay(alpha) {
        return overMedia ? AppTheme.mediaOverlay(alpha) : AppTheme.monoOverlay(alpha)
    }
    readonly property color contentColor: selected
        ? (overMedia ? "#0A0A0A" : AppTheme.onSelectedFill)
        : (overMedia ? Qt.rgba(0xF0 / 255, 0xF0 / 255, 0xF0 / 255, 0.82)
                     : Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.82))

    implicitHeight: 36
    implicitWidth: body.width + 8

    Accessible.role: Accessible.Button
    Accessible.name: label

    GlassHover {
        id: hover
        deferred: true
    }

    Rectangle {
        id: body
        height: pill.height
        width: pill.iconOnly ? Math.max(44, 17 + 26) : caption.implicitWidth + 36
        radius: 24
        color: pill.selected ? (pill.overMedia ? "white" : AppTheme.selectedFill)
                             : pill.overlay(pill.hovered ? 0.12 : 0.06)
        border.width: 1
        border.color: pill.overlay(pill.selected ? 0.08 : 0.12)

        Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }

        Text {
            id: caption
            visible: !pill.iconOnly
            anchors.centerIn: parent
            text: pill.label
            color: pill.contentColor
            font.family: AppTheme.fontFamily
            font.weight: Font.Medium
            font.pixelSize: 12
            lineHeight: 1.0
            Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
        }

        Item {
            visible: pill.iconOnly
            anchors.centerIn: parent
            width: 17
            height: 17
            Image {
                id: iconImage
                anchors.fill: parent
                source: pill.iconOnly ? pill.svgIcon : ""
                sourceSize: Qt.size(17 * Screen.devicePixelRatio, 17 * Screen.devicePixelRatio)
                visible: false
            }
            ColorOverlay {
                anchors.fill: parent
                source: iconImage
                color: pill.contentColor
            }
            Accessible.role: Accessible.Graphic
            Accessible.name: pill.label
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onEntered: hover.pointerChanged(true)
            onExited: hover.pointerChanged(false)
            onClicked: pill.tapped()
        }

        ToolTip.visible: pill.iconOnly && pill.hovered
        ToolTip.text: pill.label
        ToolTip.delay: 500
    }
}
