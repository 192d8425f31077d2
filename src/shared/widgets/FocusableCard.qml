import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// A card frame whose content scales about its centre while hovered (no shadow). Keyboard
// focus callbacks and the focus ring belong to the TV layout; the ring stays transparent here.
Item {
    id: card

    default property alias content: scope.data
    property var tapAction: null
    property real hoverScale: 1.045
    property real borderRadius: AppTheme.borderRadius
    property bool clipChild: false
    // TV layout only.
    property var focusGainedAction: null
    property var focusLostAction: null
    property Item focusNode: null
    property bool showFocusRing: false
    property bool showFocusRingInnerBand: false

    readonly property bool hovered: hover.hovered
    readonly property bool focused: false

    GlassHover {
        id: hover
        deferred: false
    }

    // The mask image is made only for a card that clips.
    Loader {
        id: clipMask
        anchors.fill: parent
        active: card.clipChild
        sourceComponent: SquircleMask {
            radius: card.borderRadius
            visible: false
        }
    }

    CardInteractionScope {
        id: scope
        anchors.fill: parent
        hovered: card.hovered
        scale: card.hovered ? card.hoverScale : 1.0
        Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        layer.enabled: card.clipChild
        layer.effect: OpacityMask {
            maskSource: clipMask.item
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: card.tapAction ? Qt.LeftButton : Qt.NoButton
        cursorShape: Qt.PointingHandCursor
        onEntered: hover.pointerChanged(true)
        onExited: hover.pointerChanged(false)
        onClicked: if (card.tapAction) card.tapAction()
    }
}
