import QtQuick
import Qt5Compat.GraphicalEffects

// A Gaussian blur of `sourceRect` of `sourceItem` (the whole item when the rect is empty),
// filling this item: the part is captured scaled down so far that one small fixed kernel gives
// the deviation asked for, blurred there, and drawn stretched. At the frosted strengths (sigma 14
// and more) this looks as a full-size blur does for a tenth of the pixels or less, and every blur
// of the application runs the same two-pass shader (a software renderer compiles each kernel
// apart, at a cost of frames). All of it is drawn again only when something in the source changes.
Item {
    id: root

    property Item sourceItem: null
    property rect sourceRect
    property real sigma: 18

    // The blurred picture, this item's size.
    readonly property alias output: output
    // The deviation in the small picture, the same for every blur.
    readonly property real kernelDeviation: 4.5
    // The panels were tuned to a full-size kernel that stopped at 48 px: above sigma 24 it blurred
    // less than its sigma said (sigma 30 as about 26.4 of this kernel).
    readonly property real effectiveSigma: sigma <= 24 ? sigma : 24 + (sigma - 24) * 0.4
    readonly property real scaleDown: Math.min(0.5, kernelDeviation / Math.max(1, effectiveSigma))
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
        deviation: root.kernelDeviation
        radius: 9
        samples: 19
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
