import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The circular icon button of the glass family. Its icon stays light in both appearances; on
// the light page (channel tiles, guide rows) its default disc is dark so the icon still reads.
// Hover is applied after the next frame.
Item {
    id: button

    // A Material icon name, drawn when no SVG is given.
    property string icon
    property string svgIcon
    property real iconSize: 20
    property real size: 40
    property real svgScale: 1
    property real svgOffsetY: 0
    // Transparent: the default glass fill.
    property color backgroundColor: "transparent"
    // The frosted backdrop (an opaque item behind this one); none: no blur.
    property Item backdrop: null

    readonly property bool hovered: hover.hovered
    readonly property bool focused: false
    readonly property color iconColor: Qt.rgba(0xF0 / 255, 0xF0 / 255, 0xF0 / 255, hovered ? 1.0 : 0.85)

    signal pressed()
    // Told once per real change, after the state changed.
    signal hoverChanged(bool hovered)

    implicitWidth: size
    implicitHeight: size

    GlassHover {
        id: hover
        deferred: true
        onHoverChanged: (value) => button.hoverChanged(value)
    }

    Rectangle {
        id: discMask
        anchors.fill: parent
        radius: width / 2
        visible: false
    }
    // The blur is square: the disc is masked round only while it shows one; the plain fill is
    // round already.
    Item {
        id: disc
        anchors.fill: parent
        layer.enabled: frost.blurs
        layer.effect: OpacityMask {
            maskSource: discMask
        }

        TvAwareBackdropBlur {
            id: frost
            anchors.fill: parent
            sigma: 16
            backdrop: button.backdrop
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: button.backgroundColor.a > 0
                ? (button.hovered ? Qt.tint(button.backgroundColor, Qt.rgba(1, 1, 1, 0.14)) : button.backgroundColor)
                : AppTheme.light ? Qt.rgba(0, 0, 0, button.hovered ? 0.66 : 0.56)
                : AppTheme.mediaOverlay(button.hovered ? 0.2 : 0.1)
            Behavior on color { ColorAnimation { duration: 200 } }
        }
    }

    MaterialIcon {
        visible: button.svgIcon.length === 0
        anchors.centerIn: parent
        name: button.icon
        size: button.iconSize
        color: button.iconColor
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    // The tinted SVG is an effect item: made only for a button that has one.
    Loader {
        active: button.svgIcon.length > 0
        anchors.centerIn: parent
        anchors.verticalCenterOffset: button.svgOffsetY
        width: button.iconSize * button.svgScale
        height: width
        sourceComponent: Item {
            Image {
                id: svg
                anchors.fill: parent
                source: button.svgIcon
                sourceSize: Qt.size(parent.width * Screen.devicePixelRatio, parent.height * Screen.devicePixelRatio)
                visible: false
            }
            ColorOverlay {
                anchors.fill: parent
                source: svg
                color: button.iconColor
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: hover.pointerChanged(true)
        onExited: hover.pointerChanged(false)
        onClicked: button.pressed()
    }
}
