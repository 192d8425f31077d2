import QtQuick
import Qt5Compat.GraphicalEffects

// A Gaussian blur of `sourceRect` of `sourceItem` (the whole item when the rect is empty),
// filling this item: the part is captured at a quarter of its size, blurred there with a quarter
// of the deviation, and drawn stretched. At the frosted strengths (sigma 14 and more) this looks
// as a full-size blur does, for a sixteenth of the pixels and a quarter of the samples; all of it
// is drawn again only when something in the source changes.
Item {
    id: root

    property Item sourceItem: null
    property rect sourceRect
    property real sigma: 18

    // The blurred picture, this item's size.
    readonly property alias output: output
    readonly property real scaleDown: 0.25
    readonly property size smallSize: Qt.size(Math.max(1, Math.ceil(width * scaleDown)),
                                              Math.max(1, Math.ceil(height * scaleDown)))

    ShaderEffectSource {
        id: capture
        width: root.smallSize.width
        height: root.smallSize.height
        visible: false
        sourceItem: root.sourceItem
        sourceRect: root.sourceRect
        textureSize: root.smallSize
        live: true
        smooth: true
    }

    GaussianBlur {
        id: blur
        width: root.smallSize.width
        height: root.smallSize.height
        visible: false
        source: capture
        deviation: root.sigma * root.scaleDown
        radius: Math.min(16, Math.ceil(root.sigma * root.scaleDown * 2))
        samples: radius * 2 + 1
    }

    ShaderEffectSource {
        id: output
        anchors.fill: parent
        sourceItem: blur
        textureSize: root.smallSize
        live: true
        smooth: true
    }
}
