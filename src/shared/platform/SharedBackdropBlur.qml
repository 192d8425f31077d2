import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// One blurred copy of a layer, shared by every frosted panel over it: the layer is captured at
// a quarter of its size, blurred once per frame, and each panel shows its own part of the
// result (a texture copy, no blur of its own). Hand it to a panel as its `backdrop`, or publish
// it as `frostedBackdrop` on an item so the panels inside find it. Off with the visual effects.
Item {
    id: shared

    // The layer behind the panels: opaque, and containing none of them.
    property Item backdrop: null
    property real sigma: 18
    property bool effectsEnabled: VisualEffects.enabled

    readonly property bool active: backdrop !== null && sigma > 0 && effectsEnabled
    // What the panels copy from, in the backdrop's coordinates; null while off.
    readonly property Item output: active ? blurred : null

    readonly property real _scale: 0.25
    readonly property size _small: Qt.size(Math.max(1, Math.ceil((backdrop ? backdrop.width : 1) * _scale)),
                                           Math.max(1, Math.ceil((backdrop ? backdrop.height : 1) * _scale)))

    visible: false

    ShaderEffectSource {
        id: capture
        width: shared._small.width
        height: shared._small.height
        sourceItem: shared.active ? shared.backdrop : null
        textureSize: shared._small
        live: true
        smooth: true
    }

    GaussianBlur {
        id: blur
        width: shared._small.width
        height: shared._small.height
        source: capture
        deviation: shared.sigma * shared._scale
        radius: Math.min(24, Math.ceil(shared.sigma * shared._scale * 2))
        samples: radius * 2 + 1
    }

    ShaderEffectSource {
        id: blurred
        width: shared.backdrop ? shared.backdrop.width : 0
        height: shared.backdrop ? shared.backdrop.height : 0
        sourceItem: shared.active ? blur : null
        textureSize: shared._small
        live: true
        smooth: true
    }
}
