import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The frosted container of every group of player controls: a faint white box with a sheen and
// a soft shadow over the video's shared blur (the stage publishes it), all fading with the
// chrome; the controls inside fade with it.
Item {
    id: box

    // The chrome's visibility (the chrome gate's flag); true when no gate is above.
    property bool chromeVisible: true
    property real spacing: 10
    // Corner radius; below 0 means fully rounded.
    property real radius: -1
    default property alias content: inner.data

    readonly property real effectiveRadius: radius < 0 ? height / 2 : radius
    // The brightest the blurred picture may get under the controls (per channel, 0 to 1).
    readonly property real highlightCeiling: 0.22
    property real level: chromeVisible ? 1 : 0
    Behavior on level { NumberAnimation { duration: 300 } }

    // The bars move with the window (full screen, resizing) and re-centre their rows without
    // this box moving in its parent: the part of the video under it is read again once the
    // layout has settled, or the box keeps showing the band of picture where it used to be.
    property int _placed: 0
    readonly property var _where: [x, y, width, parent ? parent.x : 0, parent ? parent.y : 0, Window.width,
                                   Window.height]
    function _replace() { _placed++ }
    on_WhereChanged: Qt.callLater(_replace)

    implicitWidth: inner.childrenRect.width + 2 * spacing
    width: implicitWidth

    Rectangle {
        id: blurMask
        anchors.fill: parent
        radius: box.effectiveRadius
        visible: false
    }

    // The video's blur with its highlights held down: each channel follows a square-root
    // curve up to a ceiling, so dark pictures keep their colours and bright ones (a yellow or
    // white frame) stay tinted but dark enough for the white controls on them.
    Item {
        objectName: "controlsBlurLayer"
        anchors.fill: parent
        opacity: box.level
        visible: box.level > 0
        layer.enabled: blur.blurs
        layer.effect: LevelAdjust {
            gamma: Qt.vector3d(2, 2, 2)
            maximumOutput: Qt.rgba(box.highlightCeiling, box.highlightCeiling, box.highlightCeiling, 1)
        }

        TvAwareBackdropBlur {
            id: blur
            objectName: "controlsBlur"
            anchors.fill: parent
            placement: box._placed
            layer.enabled: blurs
            layer.effect: OpacityMask {
                maskSource: blurMask
            }
        }
    }

    // Without a blur (visual effects off) the raw picture lies under the box: a dark veil
    // keeps the controls readable on it.
    Rectangle {
        objectName: "controlsVeil"
        anchors.fill: parent
        radius: box.effectiveRadius
        visible: !blur.blurs && box.level > 0
        opacity: box.level
        color: Qt.rgba(0, 0, 0, 0.78)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: box.effectiveRadius
        opacity: box.level
        color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.13) }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.07) }
            GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0.05) }
        }
        layer.enabled: box.level > 0
        layer.effect: DropShadow {
            verticalOffset: 8
            radius: 18
            samples: 37
            color: Qt.rgba(0, 0, 0, 0.28 * box.level)
            transparentBorder: true
            // Drawn again only when the box or its fade changes, not with every frame of the
            // video under it.
            cached: true
        }
    }

    Item {
        id: inner
        x: box.spacing
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
        opacity: box.level
    }
}
