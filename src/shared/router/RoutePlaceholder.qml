import QtQuick
import Orvanel.Shared

// Stands in for a screen that is not built yet: its title in the current language, a note
// that it is on its way, the route it serves and, when it has one, its way back.
Rectangle {
    id: placeholder

    property string screen
    property string path
    property AppRouter router
    // A placeholder page stacked over the shell can be left: a back button top left.
    property var backAction: null

    objectName: "routePlaceholder"
    color: AppTheme.background

    function announce() {
        if (visible && router)
            router.notePageShown(screen, path)
    }
    // The screen's title; `language` is passed so that the binding reading it is evaluated
    // again when the language changes (a read whose value goes unused can be compiled away).
    function titleIn(language) {
        return router ? router.screenTitle(screen) : screen
    }

    onVisibleChanged: announce()
    onScreenChanged: announce()
    Component.onCompleted: announce()

    NavIconButton {
        objectName: "routePlaceholderBack"
        x: 20
        y: 18
        visible: typeof placeholder.backAction === "function"
        icon: "arrow_back"
        tooltip: qsTr("Back")
        onTapped: placeholder.backAction()
    }

    Column {
        anchors.centerIn: parent
        spacing: 8

        Text {
            objectName: "routePlaceholderTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.titleIn(AppL10n.localeName)
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 26
            font.weight: Font.Medium
        }
        Text {
            objectName: "routePlaceholderNote"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("This screen is on its way.")
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.path
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }
}
