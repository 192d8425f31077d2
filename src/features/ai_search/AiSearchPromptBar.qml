import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.AiSearch

// The prompt bar: a centred rounded bar (at most 760 by 56) holding the sparkle, the one-line
// field, the clear button while the field holds text, and the submit button, which turns into
// stop while a search runs. It grows out of the top bar's AI entry and glows while loading.
Item {
    id: bar

    property bool loading: false
    property int maxLength: 500
    // function(text) -> text: the length cap.
    property var clamp: null
    // function(text): Enter or the submit button.
    property var submitAction: null
    // function(): the stop button.
    property var cancelAction: null

    readonly property alias field: field
    readonly property bool hasText: field.text.length > 0

    implicitHeight: 56
    height: 56

    function focusField() { field.forceActiveFocus() }
    // An example goes into the field, caret at the end; the search is not started.
    function useExample(text) {
        field.text = text
        field.cursorPosition = field.text.length
        field.forceActiveFocus()
    }
    function submit() {
        if (bar.loading)
            return
        if (typeof bar.submitAction === "function")
            bar.submitAction(field.text)
    }

    AiSearchHero {
        id: hero
        objectName: "aiSearchPromptHero"
        anchors.horizontalCenter: parent.horizontalCenter
        // 18 on each side.
        width: Math.min(760, bar.width - 36)
        height: 56
        radius: 28
        target: true

        AiSearchLoadingGlow {
            anchors.fill: parent
            active: bar.loading
            radius: 28

            Rectangle {
                id: surface
                objectName: "aiSearchPromptBar"
                anchors.fill: parent
                radius: 28
                color: AppTheme.chromeSurface(0.92, 0.55)
                border.width: 1
                border.color: AppTheme.monoOverlay(0.12)

                Row {
                    anchors { fill: parent; leftMargin: 18; rightMargin: 6 }
                    spacing: 10

                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "auto_awesome"
                        size: 20
                        color: "#C86DD7"
                    }

                    TvGatedTextField {
                        id: field
                        objectName: "aiSearchField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 20 - 10 - submit.width - 10
                               - (clear.visible ? clear.width + 10 : 0)
                        height: 44
                        readOnly: bar.loading
                        placeholderText: qsTr("Describe what you feel like watching")
                        placeholderTextColor: AppTheme.textMuted
                        color: AppTheme.text
                        font.pixelSize: 15
                        background: null
                        submitAction: function(text) { bar.submit() }
                        Accessible.name: placeholderText
                        onTextChanged: {
                            if (text.length > bar.maxLength && typeof bar.clamp === "function") {
                                text = bar.clamp(text)
                                cursorPosition = text.length
                            }
                        }
                    }

                    Item {
                        id: clear
                        objectName: "aiSearchClear"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        visible: bar.hasText
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Clear search")
                        ToolTip.visible: clearMouse.containsMouse
                        ToolTip.text: Accessible.name
                        ToolTip.delay: 600
                        Rectangle {
                            anchors.fill: parent
                            radius: 16
                            color: AppTheme.monoOverlay(clearMouse.containsMouse ? 0.14 : 0.07)
                        }
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "close"
                            size: 18
                            color: AppTheme.textMuted
                        }
                        MouseArea {
                            id: clearMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            // Empties the field only; the search's state stays.
                            onClicked: {
                                field.clear()
                                field.forceActiveFocus()
                            }
                        }
                    }

                    Item {
                        id: submit
                        objectName: "aiSearchSubmit"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44
                        height: 44
                        readonly property string label: bar.loading ? qsTr("Stop the search") : qsTr("Search")
                        Accessible.role: Accessible.Button
                        Accessible.name: label
                        ToolTip.visible: submitMouse.containsMouse
                        ToolTip.text: label
                        ToolTip.delay: 600
                        Rectangle {
                            anchors.fill: parent
                            radius: 22
                            opacity: submitMouse.containsMouse ? 1.0 : 0.92
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0.0; color: "#C86DD7" }
                                GradientStop { position: 1.0; color: "#5B8DEF" }
                            }
                        }
                        Rectangle {
                            objectName: "aiSearchStopSquare"
                            anchors.centerIn: parent
                            visible: bar.loading
                            width: 14
                            height: 14
                            radius: 3
                            color: "white"
                        }
                        MaterialIcon {
                            anchors.centerIn: parent
                            visible: !bar.loading
                            name: "arrow_upward"
                            size: 22
                            color: "white"
                        }
                        MouseArea {
                            id: submitMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                if (bar.loading) {
                                    if (typeof bar.cancelAction === "function")
                                        bar.cancelAction()
                                } else {
                                    bar.submit()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
