import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// A translucent card frame: scales up and drops its resting shadow while hovered and tells
// the views inside it (CardInteractionScope). Hover changes at once; hoverStart / hoverEnd
// follow after the next frame.
Item {
    id: card

    default property alias content: scope.data
    // Called on a click; without one the cursor stays the basic arrow.
    property var tapAction: null
    property real borderRadius: AppTheme.borderRadius
    property bool restingShadow: false
    property bool clipChild: false

    readonly property bool hovered: hover.hovered

    signal hoverStart()
    signal hoverEnd()

    GlassHover {
        id: hover
        deferred: false
        onHoverStart: card.hoverStart()
        onHoverEnd: card.hoverEnd()
    }

    Item {
        id: frame
        anchors.fill: parent
        scale: card.hovered ? 1.045 : 1.0
        Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        // The resting shadow of the card's shape (for opaque content): a shared image, not a
        // layer, so a long list of cards at rest builds quickly.
        RestingShadow {
            visible: card.restingShadow && !card.hovered
            shape: Qt.rect(0, 0, frame.width, frame.height)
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
            layer.enabled: card.clipChild
            layer.effect: OpacityMask {
                maskSource: clipMask.item
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: card.tapAction ? Qt.LeftButton : Qt.NoButton
        cursorShape: card.tapAction ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: hover.pointerChanged(true)
        onExited: hover.pointerChanged(false)
        onClicked: if (card.tapAction) card.tapAction()
    }
}
