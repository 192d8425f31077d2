import QtQuick
import Orvanel.Shared

// One blurred copy of a layer, shared by every frosted panel over it: the layer is captured scaled
// down and blurred there once, when it changes (DownsampledBlur), and each panel shows its own
// part of the result (a copy at that small size, no blur of its own). Hand it to a panel as its
// `backdrop`, or publish it as `frostedBackdrop` on an item so the panels inside find it. Off
// with the visual effects.
Item {
    id: shared

    // The layer behind the panels: opaque, and containing none of them.
    property Item backdrop: null
    property real sigma: 18
    property bool effectsEnabled: VisualEffects.enabled

    // The part of the backdrop the panels sit over, in its coordinates; empty: all of it. Only
    // that part is captured and blurred (a bar's band, not the whole page).
    property rect region

    readonly property bool active: backdrop !== null && sigma > 0 && effectsEnabled
    // What the panels copy from, covering `area` of the backdrop; null while off.
    readonly property Item output: active ? blur.output : null
    readonly property rect area: region.width > 0 && region.height > 0
        ? region : Qt.rect(0, 0, backdrop ? backdrop.width : 0, backdrop ? backdrop.height : 0)
    readonly property real scaleDown: blur.scaleDown

    visible: false

    DownsampledBlur {
        id: blur
        width: shared.area.width
        height: shared.area.height
        sourceItem: shared.active ? shared.backdrop : null
        sourceRect: shared.area
        sigma: shared.sigma
    }
}
