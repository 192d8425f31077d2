import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The cast device picker: a bottom sheet over the whole window width. Every decision is in
// its CastPickerModel; this lays it out.
Popup {
    id: sheet

    required property CastPickerModel model

    readonly property real sheetHeight: parent ? sheet.model.sheetHeight(parent.width, parent.height) : 430

    objectName: "castPickerSheet"
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 0
    height: sheetHeight
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: "transparent" }
    onClosed: sheet.model.markClosed()

    Connections {
        target: sheet.model
        function onCloseRequested() { sheet.close() }
    }

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 140; easing.type: Easing.OutCubic } }

    background: Rectangle {
        color: Qt.rgba(AppTheme.surface.r, AppTheme.surface.g, AppTheme.surface.b, 0.96)
        radius: AppTheme.borderRadiusXl
        border.color: Qt.rgba(1, 1, 1, 0.08)
        // Square bottom corners: the sheet sits on the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: FocusScope {
        objectName: "castPickerScope"

        Column {
            id: head
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 8
            topPadding: 8

            // Grab handle.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: Qt.rgba(AppTheme.textMuted.r, AppTheme.textMuted.g, AppTheme.textMuted.b, 0.4)
            }

            Item {
                width: parent.width
                height: 40
                MaterialIcon {
                    id: headIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "cast"
                    size: 22
                    color: AppTheme.text
                }
                Text {
                    anchors.left: headIcon.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.model.text("header")
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                }
                CastPickerButton {
                    objectName: "castPickerClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "close"
                    onClicked: sheet.model.close()
                }
            }
        }

        Flickable {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: head.bottom
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            contentHeight: bodyColumn.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: bodyColumn
                width: body.width
                spacing: 8
                topPadding: 8

                // Searching.
                Row {
                    objectName: "castPickerSearching"
                    visible: sheet.model.view === "searching"
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    height: 64
                    BusyIndicator {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        running: parent.visible
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheet.model.text("searching")
                        color: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                }

                // Failed or empty discovery, or a downloaded copy, which cannot be cast.
                Column {
                    objectName: "castPickerMessage"
                    readonly property bool failed: sheet.model.view === "failed"
                    readonly property bool download: sheet.model.view === "download"
                    readonly property string key: failed ? "failed" : download ? "download" : "empty"
                    visible: failed || download || sheet.model.view === "empty"
                    width: parent.width
                    spacing: 6
                    MaterialIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: parent.failed ? "wifi_off" : parent.download ? "download" : "devices"
                        size: 36
                        color: AppTheme.textMuted
                    }
                    Text {
                        objectName: "castPickerMessageTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: sheet.model.text(parent.key + "Title")
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "castPickerMessageHint"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: sheet.model.text(parent.key + "Hint")
                        color: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                    CastPickerButton {
                        objectName: "castPickerRetry"
                        visible: !parent.download
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: sheet.model.text("retry")
                        onClicked: sheet.model.retry()
                    }
                }

                // Devices.
                Repeater {
                    model: sheet.model.view === "devices" ? sheet.model.devices : []
                    delegate: CastPickerTile {
                        required property var modelData
                        required property int index
                        objectName: "castPickerDevice_" + index
                        width: bodyColumn.width
                        name: modelData.name
                        address: modelData.address
                        connected: modelData.connected
                        onClicked: sheet.model.connectDevice(index)
                    }
                }

                // Manual entry.
                Column {
                    objectName: "castPickerManual"
                    visible: sheet.model.manualSectionVisible
                    width: parent.width
                    spacing: 8
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Qt.rgba(AppTheme.textMuted.r, AppTheme.textMuted.g, AppTheme.textMuted.b, 0.2)
                    }
                    CastPickerButton {
                        objectName: "castPickerReveal"
                        visible: !sheet.model.manualRevealed
                        icon: "edit"
                        label: sheet.model.text("reveal")
                        onClicked: sheet.model.revealManual()
                    }
                    Text {
                        visible: sheet.model.manualRevealed
                        text: sheet.model.text("manualLabel")
                        color: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    Row {
                        visible: sheet.model.manualRevealed
                        width: parent.width
                        spacing: 8
                        CastPickerField {
                            objectName: "castPickerAddress"
                            width: parent.width - portField.width - connectButton.width - 2 * parent.spacing
                            placeholderText: "192.168.1.xxx"
                            text: sheet.model.ipText
                            onTextEdited: sheet.model.ipText = text
                            onAccepted: sheet.model.connectManual()
                        }
                        CastPickerField {
                            id: portField
                            objectName: "castPickerPort"
                            width: 72
                            placeholderText: "Port"
                            inputMethodHints: Qt.ImhDigitsOnly
                            text: sheet.model.portText
                            onTextEdited: sheet.model.portText = text
                            onAccepted: sheet.model.connectManual()
                        }
                        CastPickerButton {
                            id: connectButton
                            objectName: "castPickerConnect"
                            filled: true
                            label: sheet.model.text("connect")
                            onClicked: sheet.model.connectManual()
                        }
                    }
                    Text {
                        objectName: "castPickerManualError"
                        visible: sheet.model.manualRevealed && text !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: sheet.model.manualError
                        color: "#EF5350"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
