import QtQuick
import QtQuick.Controls
import QtQuick.Shapes as Shapes
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The glass dropdown: the chosen option's label, a chevron that turns while the control is
// hovered or focused, and a menu of GlassDropdownMenuItem entries. Without a changeAction it
// is disabled and cannot open. The focus node in use is `focusNode` when given, else the
// control's own; a given node is never destroyed here.
Item {
    id: dropdown

    property var value
    property list<GlassDropdownOption> options
    // function(value): called with the chosen value.
    property var changeAction: null
    property Item focusNode: null
    // Every caller passes these; the desktop layout ignores them.
    property real preferredWidth: 360
    property bool tvLayout: false
    property Item backdrop: null

    readonly property bool hovered: hoverArea.containsMouse
    readonly property bool focused: focusTracker.focused
    readonly property bool active: hovered || focused
    readonly property bool interactive: typeof changeAction === "function"
    readonly property alias popupOpen: combo.popupOpen
    property alias buttonObjectName: combo.objectName

    function indexOfValue() {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value)
                return i
        }
        return -1
    }
    function textColor(alpha) {
        return Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, alpha)
    }

    implicitWidth: 360
    implicitHeight: 50

    GlassDropdownFocus {
        id: focusTracker
        focusNode: dropdown.focusNode
        internalNode: combo
    }

    Item {
        id: frame
        anchors.fill: parent
        layer.enabled: dropdown.active
        layer.effect: DropShadow {
            verticalOffset: 8
            radius: 18
            samples: 37
            color: AppTheme.monoOverlay(0.045)
            transparentBorder: true
            // Drawn again only when the frame changes, not with every frame around it.
            cached: true
        }

        SquircleMask {
            id: blurMask
            anchors.fill: parent
            radius: AppTheme.borderRadiusSm
            visible: false
        }

        TvAwareBackdropBlur {
            anchors.fill: parent
            sigma: 18
            backdrop: dropdown.backdrop
            layer.enabled: blurs
            layer.effect: OpacityMask {
                maskSource: blurMask
            }
        }

        SquircleShape {
            anchors.fill: parent
            radius: AppTheme.borderRadiusSm
            borderWidth: 1
            borderColor: AppTheme.monoOverlay(dropdown.active ? 0.22 : 0.13)
            gradient: Shapes.LinearGradient {
                x1: 0; y1: 0
                x2: frame.width; y2: frame.height
                GradientStop { position: 0; color: AppTheme.monoOverlay(dropdown.active ? 0.14 : 0.095) }
                GradientStop { position: 1; color: AppTheme.monoOverlay(dropdown.active ? 0.065 : 0.04) }
            }
        }
    }

    ComboBox {
        id: combo

        readonly property bool popupOpen: popup.visible

        anchors.fill: parent
        enabled: dropdown.interactive
        model: dropdown.options
        textRole: "label"
        currentIndex: dropdown.indexOfValue()
        leftPadding: 14
        rightPadding: 8
        flat: true
        onActivated: (index) => {
            if (dropdown.interactive && index >= 0 && index < dropdown.options.length)
                dropdown.changeAction(dropdown.options[index].value)
        }

        background: Item { }

        contentItem: Text {
            leftPadding: 0
            rightPadding: combo.indicator.width + 8
            text: combo.currentIndex >= 0 ? dropdown.options[combo.currentIndex].label : ""
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.weight: Font.Medium
            font.pixelSize: 14
            lineHeight: 1.2
            elide: Text.ElideRight
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
        }

        indicator: MaterialIcon {
            x: combo.width - width - combo.rightPadding
            y: (combo.height - height) / 2
            name: "expand_more"
            size: 22
            color: dropdown.textColor(dropdown.active ? 0.9 : 0.72)
            rotation: dropdown.active ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 170; easing.type: Easing.OutCubic } }
        }

        delegate: GlassDropdownMenuItem {
            required property int index
            required property var modelData
            width: combo.popup.width - 12
            label: modelData.label
            selected: index === combo.currentIndex
            highlighted: combo.highlightedIndex === index
        }

        popup: Popup {
            y: combo.height + 4
            width: combo.width
            implicitHeight: Math.min(contentItem.implicitHeight + 12, 50 * 6)
            padding: 6
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: combo.popup.visible ? combo.delegateModel : null
                currentIndex: combo.highlightedIndex
            }
            // Nothing blurs behind the menu: the text under it would show through even a
            // slightly clear fill, so it is opaque and edged.
            background: Rectangle {
                radius: AppTheme.borderRadius
                color: AppTheme.surface2
                border.width: 1
                border.color: AppTheme.monoOverlay(0.13)
            }
        }
    }

    MouseArea {
        id: hoverArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        cursorShape: dropdown.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
