import QtQuick
import QtQuick.Window
import Orvanel.Shared
import Orvanel.Features.Session
import Orvanel.Features.Profiles

// The surfaces whose texts were drawn white: side by side in one window, in whatever
// appearance the test has set, with the player's failure panel on its black layer.
Window {
    width: 1280
    height: 760
    visible: true
    color: AppTheme.background

    Row {
        anchors.fill: parent

        SessionPreparingScreen {
            width: 420
            height: parent.height
            services: null
        }

        Item {
            width: 440
            height: parent.height

            ProfileManagementCard {
                x: 10
                y: 40
                width: 420
                height: 200
                profileId: "p1"
                name: "Demo"
                accentColor: "#4F8EF7"
                emoji: ""
                active: false
                chips: ["noPlaylist"]
            }
        }

        Rectangle {
            width: 420
            height: parent.height
            color: "black"

            AppStatusMessage {
                objectName: "failurePanel"
                anchors.fill: parent
                anchors.margins: 24
                maxWidth: 380
                onDark: true
                icon: "error_outline"
                title: "Playback could not start"
                message: "The stream could not be loaded: 404"
                actionLabel: "Retry"
                action: function () { }
            }
        }
    }

    AppSnackBar { }
}
