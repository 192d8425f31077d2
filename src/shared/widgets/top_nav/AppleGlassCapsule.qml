import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// A frosted pill holding a row of bar controls: radius height / 2, the chrome surface over a
// blur of what lies behind, a hairline border. Without the blur (effects off) an opaque base
// stands in for it, so rows scrolled under the bar never show through.
Item {
    id: capsule

    property Item backdrop: null
    property real padding: 5
    default property alias content: row.data

    implicitHeight: 56
    implicitWidth: row.implicitWidth + 2 * padding

    SquircleMask {
        id: mask
        anchors.fill: parent
        radius: height / 2
        visible: false
    }

    SquircleShape {
        objectName: "capsuleBase"
        anchors.fill: parent
        radius: height / 2
        visible: !blur.blurs
        color: AppTheme.background
    }

    TvAwareBackdropBlur {
        id: blur
        objectName: "capsuleBlur"
        anchors.fill: parent
        sigma: 18
        backdrop: capsule.backdrop
        layer.enabled: blurs
        layer.effect: OpacityMask { maskSource: mask }
    }

    SquircleShape {
        anchors.fill: parent
        radius: height / 2
        color: AppTheme.chromeSurface(0.72, 0.36)
        borderColor: AppTheme.monoOverlay(0.12)
        borderWidth: 1
    }

    Row {
        id: row
        x: capsule.padding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
    }
}
