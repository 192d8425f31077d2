import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.AiSearch

// What the body shows without hits: the showcase before any search (or after a stop), the phase
// while loading, and a message when nothing matched or the search failed. None of the messages
// has an action; the quota texts leave out the retry delay.
Item {
    id: view

    property string status: "idle"
    property string phase: ""
    readonly property Item firstExample: examples.count > 0 ? examples.itemAt(0) : null

    signal exampleChosen(string text)

    function phaseText(phase) {
        if (phase === "matching")
            return qsTr("Digging through your playlist")
        if (phase === "refining")
            return qsTr("Chasing down the last clues")
        return qsTr("Getting the gist")
    }

    readonly property var message: {
        switch (view.status) {
        case "empty":
            return { icon: "search_off", title: qsTr("None of these are in your playlist"),
                     message: qsTr("The suggested titles are not available from your provider. Try a different description.") }
        case "unavailable":
            return { icon: "cloud_off", title: qsTr("AI search is unavailable right now"), message: "" }
        case "quotaMinute":
            return { icon: "hourglass_empty", title: qsTr("Too many searches in a row. Give it a moment."), message: "" }
        case "quotaDay":
            return { icon: "hourglass_empty",
                     title: qsTr("You have used all of today's searches. They come back tomorrow."), message: "" }
        case "failed":
            return { icon: "error_outline", title: qsTr("The search failed. Try again."), message: "" }
        }
        return null
    }

    Flickable {
        id: showcase
        objectName: "aiSearchShowcase"
        anchors.fill: parent
        visible: view.status === "idle"
        contentWidth: width
        contentHeight: Math.max(height, showcaseColumn.implicitHeight + 40)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: showcaseColumn
            width: Math.min(720, showcase.width - 40)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(20, (showcase.height - implicitHeight) / 2 - 40)
            spacing: 8

            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "auto_awesome"
                size: 34
                color: "#C86DD7"
            }
            Text {
                objectName: "aiSearchShowcaseTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Describe what you are after")
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 22
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Tap an example, or describe what you feel like.")
                color: AppTheme.textMuted
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            Item { width: 1; height: 12 }
            Flow {
                id: flow
                width: parent.width
                spacing: 10
                // The pills are centred row by row: Flow has no centring of its own.
                leftPadding: Math.max(0, (width - rowWidth) / 2)
                readonly property real rowWidth: {
                    let row = 0
                    let widest = 0
                    for (let i = 0; i < examples.count; ++i) {
                        const item = examples.itemAt(i)
                        if (!item)
                            continue
                        const next = row === 0 ? item.width : row + 10 + item.width
                        if (next > width && row > 0) {
                            widest = Math.max(widest, row)
                            row = item.width
                        } else {
                            row = next
                        }
                    }
                    return Math.max(widest, row)
                }
                Repeater {
                    id: examples
                    model: [
                        qsTr("A psychological thriller from the 90s"),
                        qsTr("A light comedy for the whole family"),
                        qsTr("The best films of Martin Scorsese"),
                        qsTr("A series to binge this weekend")
                    ]
                    delegate: GlassPill {
                        required property string modelData
                        required property int index
                        objectName: "aiSearchExample" + index
                        label: modelData
                        activeFocusOnTab: true
                        onTapped: view.exampleChosen(modelData)
                        Keys.onReturnPressed: view.exampleChosen(modelData)
                        Keys.onEnterPressed: view.exampleChosen(modelData)
                    }
                }
            }
        }
    }

    AiSearchLoadingLabel {
        objectName: "aiSearchLoadingLabel"
        anchors.centerIn: parent
        width: parent.width - 40
        visible: view.status === "loading"
        text: view.phaseText(view.phase)
    }

    AppStatusMessage {
        objectName: "aiSearchStatusMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 460)
        visible: view.message !== null
        icon: view.message ? view.message.icon : ""
        title: view.message ? view.message.title : ""
        message: view.message ? view.message.message : ""
    }
}
