import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.AiSearch

// The page of "/ai-search": a back arrow and the title, the prompt bar, and under it the results
// when the last search found titles, else the status view (showcase, progress, no results or a
// failure). The search itself lives on in the application: coming back shows its progress or
// outcome under an empty prompt.
Rectangle {
    id: screen

    property AiSearchServices services
    property AppRouter router
    property string path
    readonly property AiSearchScreenModel screenModel: pageModel
    readonly property alias promptBar: promptBar

    objectName: "aiSearchScreen"
    color: AppTheme.background

    Component.onCompleted: {
        if (router)
            router.notePageShown("AiSearchScreen", path)
        promptBar.focusField()
    }

    AiSearchScreenModel {
        id: pageModel
        services: screen.services
    }

    function goBack() {
        if (!router)
            return
        if (router.canPop)
            router.pop()
        else
            router.go("/")
    }

    // Escape leaves the page, unless it only takes the focus out of a field that has it.
    Keys.onEscapePressed: function(event) {
        screen.goBack()
        event.accepted = true
    }

    Item {
        id: appBar
        objectName: "aiSearchAppBar"
        width: parent.width
        height: 60
        NavIconButton {
            objectName: "aiSearchBack"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            icon: "arrow_back"
            iconSize: 24
            tooltip: qsTr("Back")
            onTapped: screen.goBack()
        }
        Text {
            objectName: "aiSearchTitle"
            x: 68
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("AI search")
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 17
            font.weight: Font.Medium
        }
    }

    AiSearchPromptBar {
        id: promptBar
        anchors { top: appBar.bottom; topMargin: 14; left: parent.left; right: parent.right }
        loading: pageModel.loading
        maxLength: pageModel.maxPromptLength
        clamp: function(text) { return pageModel.clampedPrompt(text) }
        submitAction: function(text) { pageModel.submit(text) }
        cancelAction: function() { pageModel.cancel() }
        Keys.onEscapePressed: function(event) {
            screen.goBack()
            event.accepted = true
        }
    }

    Item {
        id: body
        anchors {
            top: promptBar.bottom; topMargin: 14
            left: parent.left; leftMargin: 10
            right: parent.right; rightMargin: 10
            bottom: parent.bottom; bottomMargin: 10
        }

        Loader {
            anchors.fill: parent
            active: pageModel.hasHits
            visible: active
            sourceComponent: AiSearchResultsGrid {
                screenModel: pageModel
                movieServices: screen.services ? screen.services.movieServices : null
                seriesServices: screen.services ? screen.services.seriesServices : null
            }
        }

        AiSearchStatusView {
            anchors.fill: parent
            visible: !pageModel.hasHits
            status: pageModel.status
            phase: pageModel.phase
            onExampleChosen: function(text) { promptBar.useExample(text) }
        }
    }
}
