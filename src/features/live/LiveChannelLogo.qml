import QtQuick
import Orvanel.Shared
import Orvanel.Features.Live

// A channel's square logo, or the live-TV icon without one.
Rectangle {
    id: box

    property string icon
    property real size: 48

    width: size
    height: size
    radius: 12
    color: AppTheme.monoOverlay(0.05)
    border.color: AppTheme.monoOverlay(0.1)

    Image {
        id: logo
        anchors.fill: parent
        anchors.margins: 8
        source: box.icon
        visible: box.icon.length > 0 && status === Image.Ready
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        // Decoded for the box it is drawn in, an SVG as sharply as a bitmap.
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
    }
    MaterialIcon {
        anchors.centerIn: parent
        visible: !logo.visible
        name: "live_tv"
        size: 22
        color: AppTheme.textDim
    }
}
