import QtQuick
import Qt5Compat.GraphicalEffects

// A frosted panel: what lies behind it (the `backdrop` item, opaque and not containing this
// one) blurred with a Gaussian of `sigma` on both axes, and the content drawn over it. Qt Quick
// has no implicit backdrop, so the layer behind is named. The desktop layout always blurs.
Item {
    id: root

    property real sigma: 0
    property Item backdrop: null
    default property alias content: holder.data

    readonly property bool blurs: backdrop !== null && sigma > 0
    readonly property int blurRadius: Math.min(48, Math.ceil(sigma * 2))

    // The part of the backdrop under this item (re-read when this item moves or resizes).
    function _rectInBackdrop() {
        if (!backdrop)
            return Qt.rect(0, 0, 0, 0)
        const p = root.mapToItem(backdrop, 0, 0)
        void (root.x + root.y) // re-evaluate when this item moves
        return Qt.rect(p.x, p.y, root.width, root.height)
    }

    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: false
        live: true
        sourceItem: root.blurs ? root.backdrop : null
        sourceRect: root.blurs ? root._rectInBackdrop() : Qt.rect(0, 0, 0, 0)
    }

    GaussianBlur {
        anchors.fill: parent
        visible: root.blurs
        source: behind
        deviation: root.sigma
        radius: root.blurRadius
        samples: root.blurRadius * 2 + 1
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
