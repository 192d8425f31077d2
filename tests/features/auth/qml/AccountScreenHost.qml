import QtQuick
import QtQuick.Window
import Orvanel.Shared
import Orvanel.Features.Auth

// The account screen alone in a window, on the services the test wires.
Window {
    id: host

    required property AuthServices services

    width: 1000
    height: 760
    visible: true

    OrvanelAccountScreen {
        objectName: "screen"
        anchors.fill: parent
        router: null
        services: host.services
    }
}
