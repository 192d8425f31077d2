import QtQuick
import Orvanel.Shared

// A channel's logo in a rounded square; the live-TV icon when it has none or it fails to load.
Rectangle {
    id: logo

    property string icon
    property real size: 52

    width: size
    height: size
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.06)

    readonly property bool hasIcon: icon.trim().length > 0

    Image {
        id: image
        objectName: "trayLogoImage"
        anchors.fill: parent
        anchors.margins: 7
        visible: logo.hasIcon && status === Image.Ready
        source: logo.hasIcon ? logo.icon : ""
        sourceSize.width: Math.ceil(width * 2)
        sourceSize.height: Math.ceil(height * 2)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
    }
    MaterialIcon {
        anchors.centerIn: parent
        visible: !image.visible
        name: "live_tv"
        size: Math.round(logo.size * 0.44)
        color: "#9E9E9E"
    }
}
