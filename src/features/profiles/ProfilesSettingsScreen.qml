import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Profiles

// The page of "/settings/profiles": the management panel, centred and at most 1180 wide,
// scrolling vertically; its back button pops this page.
Rectangle {
    id: screen

    required property ProfileScreenServices services
    property AppRouter router
    property string path
    readonly property bool wide: width >= 680

    objectName: "profilesSettingsScreen"
    color: AppTheme.background

    Component.onCompleted: if (router) router.notePageShown("ProfilesSettingsScreen", path)

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: panel.height + panel.y + (screen.wide ? 48 : 32)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ProfilesManagementPanel {
            id: panel
            objectName: "profilesPanel"
            services: screen.services
            router: screen.router
            x: (screen.width - width) / 2
            y: screen.wide ? 22 : 14
            width: Math.min(1180, screen.width - (screen.wide ? 56 : 32))
            height: implicitHeight
            backAction: function() { if (screen.router) screen.router.pop() }
        }
    }
}
