import QtQuick
import Orvanel.Shared

// The icon button of every player action: the project's SVG drawing once it is known to
// load (the built-in icon until then), dim at rest, bright under the pointer, faint when it
// has no action.
Item {
    id: button

    // A Material icon name: drawn until the SVG loads, and when it does not.
    property string icon
    // An application asset path such as "assets/icons/player/player_play.svg".
    property string svgAsset
    // function(): the action; none disables the button.
    property var action: null
    property real size: 20
    // Side of the square tap target; 0 means `size`.
    property real buttonSize: 0
    property real svgScale: 1
    property real svgOffsetY: 0

    readonly property bool actionEnabled: typeof action === "function"
    readonly property bool hovered: hover.containsMouse
    readonly property bool svgAvailable: svgAsset.length > 0 && probe.status === Image.Ready
    readonly property real contentOpacity: !actionEnabled ? 0.2 : (hovered ? 1.0 : 0.42)

    implicitWidth: buttonSize > 0 ? buttonSize : size
    implicitHeight: implicitWidth
    width: implicitWidth
    height: implicitHeight

    Item {
        id: content
        anchors.fill: parent
        opacity: button.contentOpacity
        Behavior on opacity { NumberAnimation { duration: 150 } }

        // Loads the drawing; shown only once it has loaded. The drawings are white, so the
        // white tint is their own colour.
        Image {
            id: probe
            objectName: "playerIconSvg"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: button.svgOffsetY
            width: 0.82 * button.size * button.svgScale
            height: width
            sourceSize.width: Math.ceil(width * 2)
            sourceSize.height: Math.ceil(height * 2)
            source: button.svgAsset.length > 0 ? "qrc:/orvanel/" + button.svgAsset : ""
            visible: button.svgAvailable
            smooth: true
        }

        MaterialIcon {
            objectName: "playerIconGlyph"
            anchors.centerIn: parent
            visible: !button.svgAvailable
            name: button.icon
            size: button.size
            color: "white"
        }
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.actionEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (button.actionEnabled) button.action()
    }
}
