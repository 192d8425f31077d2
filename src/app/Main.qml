import QtQuick
import QtQuick.Window

Window {
    id: root
    title: "OrvanelTV"
    minimumWidth: 900
    minimumHeight: 520
    width: 1280
    height: 720
    color: "#0B0B12"
    visibility: Window.Maximized
    visible: true

    Splash {
        anchors.fill: parent
    }
}
