import QtQuick
import Orvanel.Shared

// A poster card whose glow lights while the pointer is over it.
Window {
    width: 400; height: 400; visible: true
    color: AppTheme.background

    GlassCard {
        objectName: "card"
        x: 100; y: 60; width: 150; height: 220
        MediaArtworkGlow {
            objectName: "glow"
            anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "#445566" }
        }
    }
}
