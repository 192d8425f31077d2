import QtQuick
import Orvanel.Shared

// Frames a control and, while active, paints three rounded strokes just inside its bounds with a
// sweep gradient of the AI palette turning once every 2800 ms and breathing twice per turn. It
// takes no pointer input.
Item {
    id: glow

    property bool active: false
    property real radius: 28
    default property alias content: holder.data

    property real t: 0

    Item {
        id: holder
        anchors.fill: parent
    }

    NumberAnimation on t {
        id: turn
        from: 0
        to: 1
        duration: 2800
        loops: Animation.Infinite
        running: glow.active
    }

    Canvas {
        id: strokes
        objectName: "aiSearchLoadingGlow"
        anchors.fill: parent
        visible: glow.active
        enabled: false
        renderStrategy: Canvas.Cooperative

        // Rose, violet, blue, teal, orange and rose again.
        readonly property var palette: [[255, 107, 139], [200, 109, 215], [91, 141, 239], [53, 214, 192],
            [255, 179, 107], [255, 107, 139]]
        readonly property var widths: [11, 5.5, 1.8]
        readonly property var opacities: [0.1, 0.2, 0.7]

        Connections {
            target: glow
            function onTChanged() { if (glow.active) strokes.requestPaint() }
            function onActiveChanged() { strokes.requestPaint() }
        }

        function withAlpha(rgb, alpha) {
            return "rgba(" + rgb[0] + "," + rgb[1] + "," + rgb[2] + "," + alpha + ")"
        }

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!glow.active)
                return
            const t = glow.t
            const breath = 0.78 + 0.22 * Math.sin(4 * Math.PI * t)
            for (let s = 0; s < widths.length; ++s) {
                const w = widths[s]
                const r = Math.max(0, glow.radius - w / 2)
                const x = w / 2, y = w / 2
                const rw = width - w, rh = height - w
                const gradient = ctx.createConicalGradient(width / 2, height / 2, -2 * Math.PI * t)
                for (let i = 0; i < palette.length; ++i)
                    gradient.addColorStop(i / (palette.length - 1), withAlpha(palette[i], breath))
                ctx.globalAlpha = opacities[s]
                ctx.lineWidth = w
                ctx.strokeStyle = gradient
                ctx.beginPath()
                ctx.roundedRect(x, y, rw, rh, Math.min(r, rh / 2), Math.min(r, rh / 2))
                ctx.stroke()
            }
        }
    }
}
