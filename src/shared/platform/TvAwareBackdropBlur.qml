import QtQuick
import Orvanel.Shared

// A frosted panel: what lies behind it blurred, and the content drawn over it. Qt Quick has no
// implicit backdrop, so the layer behind is named: `backdrop` is either a SharedBackdropBlur
// (the panel copies its part of the one shared blur) or a plain opaque item not containing
// this one (the panel blurs it with `sigma` itself). Without one, the nearest enclosing item
// that publishes a `frostedBackdrop` lends its shared blur, unless that blur's layer encloses
// this panel. Nothing is blurred while the visual effects are off.
Item {
    id: root

    property real sigma: 0
    property Item backdrop: null
    property bool effectsEnabled: VisualEffects.enabled
    // Anything whose change means an ancestor moved or scaled this panel over its backdrop (its
    // own x and y are followed already): the part of the backdrop is read again.
    property var placement
    default property alias content: holder.data

    property Item _found: null
    readonly property Item _source: backdrop !== null ? backdrop : _found
    readonly property bool _shared: _source !== null && _source.output !== undefined
    readonly property bool blurs: effectsEnabled && (_shared ? _source.output !== null
                                                             : _source !== null && sigma > 0)

    // The part of the layer under this item (re-read when this item moves or resizes); both
    // corners are mapped, so a scaled ancestor takes a part of the scaled size.
    function _rectInBackdrop() {
        const layer = _shared ? _source.backdrop : _source
        if (!layer)
            return Qt.rect(0, 0, 0, 0)
        const p = root.mapToItem(layer, 0, 0)
        const q = root.mapToItem(layer, root.width, root.height)
        void (root.x + root.y) // re-evaluate when this item moves
        void root.placement
        return Qt.rect(p.x, p.y, q.x - p.x, q.y - p.y)
    }

    // The nearest published shared blur whose layer is not one of this panel's ancestors.
    function _findShared() {
        const chain = []
        for (let p = root.parent; p; p = p.parent)
            chain.push(p)
        for (const p of chain) {
            const candidate = p.frostedBackdrop
            if (candidate && chain.indexOf(candidate.backdrop) < 0)
                return candidate
        }
        return null
    }
    // Looked up again whenever this panel joins a window, so a late-parented ancestor is seen.
    readonly property var attachedWindow: Window.window
    onAttachedWindowChanged: if (backdrop === null) _found = _findShared()
    onParentChanged: if (backdrop === null) _found = _findShared()
    Component.onCompleted: if (backdrop === null) _found = _findShared()

    // Made only while something is blurred: a panel left plain (effects off, no layer behind
    // it) costs no effect items, which matters for the many small buttons in list tiles.
    Loader {
        anchors.fill: parent
        active: root.blurs
        sourceComponent: root._shared ? sharedCopy : ownBlur
    }

    // The shared blur is small already: the copy keeps its size.
    Component {
        id: sharedCopy
        ShaderEffectSource {
            live: true
            smooth: true
            sourceItem: root._source.output
            sourceRect: {
                const r = root._rectInBackdrop()
                const area = root._source.area
                return Qt.rect(r.x - area.x, r.y - area.y, r.width, r.height)
            }
            textureSize: Qt.size(Math.max(1, Math.ceil(width * root._source.scaleDown)),
                                 Math.max(1, Math.ceil(height * root._source.scaleDown)))
        }
    }

    Component {
        id: ownBlur
        DownsampledBlur {
            sourceItem: root._source
            sourceRect: root._rectInBackdrop()
            sigma: root.sigma
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
