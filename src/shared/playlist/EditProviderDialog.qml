import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The playlist dialog: a dimmed backdrop (a click closes it, except while the playlist is
// checked and saved) and a centred card with the form. It holds the keyboard focus from the
// start, so Escape closes it before any input was clicked. Every value and action belongs to
// `host`; this file only lays them out.
Item {
    id: dialog
    objectName: "editProviderDialog"

    required property EditProviderDialogHostState host
    // What the dialog covers (the window's pages); the card frosts it. None: an opaque card.
    property Item coveredLayer: null

    anchors.fill: parent
    visible: host.shown

    SharedBackdropBlur {
        id: coveredBlur
        backdrop: dialog.visible ? dialog.coveredLayer : null
        sigma: 18
    }

    // Blocks the pages below and closes the dialog.
    Rectangle {
        id: backdrop
        objectName: "providerDialogBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.42)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: dialog.host.dismiss()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: card
        objectName: "providerDialogCard"
        width: Math.min(460, dialog.width - 40)
        height: Math.min(column.implicitHeight + 40, dialog.height - 48)
        anchors.centerIn: parent
        radius: AppTheme.borderRadius
        color: frost.blurs ? Qt.rgba(AppTheme.surface.r, AppTheme.surface.g, AppTheme.surface.b, 0.84)
                           : AppTheme.surface

        Rectangle {
            id: cardMask
            anchors.fill: parent
            radius: card.radius
            visible: false
        }
        TvAwareBackdropBlur {
            id: frost
            objectName: "providerDialogFrost"
            anchors.fill: parent
            backdrop: coveredBlur
            z: -1
            layer.enabled: blurs
            layer.effect: OpacityMask {
                maskSource: cardMask
            }
        }
        border.color: Qt.rgba(1, 1, 1, AppTheme.light ? 0 : 0.08)

        // Clicks on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        Flickable {
            anchors.fill: parent
            anchors.margins: 20
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column
                width: parent.width
                spacing: 14

                // Header: title and close button.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: Math.max(title.implicitHeight, 40)
                    Text {
                        id: title
                        objectName: "providerDialogTitle"
                        anchors.left: parent.left
                        anchors.right: closeButton.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: dialog.host.hasProfile ? qsTr("Edit %1 playlist").arg(dialog.host.profileName)
                                                     : qsTr("Edit playlist")
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    AbstractButton {
                        id: closeButton
                        objectName: "providerDialogClose"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        enabled: dialog.host.closeEnabled
                        Accessible.name: qsTr("Close")
                        onClicked: dialog.host.requestClose()
                        contentItem: Item {
                            MaterialIcon {
                                anchors.centerIn: parent
                                name: "close"
                                color: closeButton.enabled ? AppTheme.text : AppTheme.textDim
                            }
                        }
                    }
                }

                Text {
                    Layout.fillWidth: true
                    text: dialog.host.hasProfile ? qsTr("This playlist is saved only for this profile.")
                                                 : qsTr("Server URL, username and password for the IPTV playlist.")
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }

                // Mode selector.
                Text {
                    text: qsTr("Connection type")
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
                RowLayout {
                    objectName: "providerDialogMode"
                    Layout.fillWidth: true
                    spacing: 0
                    Repeater {
                        model: [
                            { mode: 0, label: qsTr("Xtream Codes"), icon: "dns" },
                            { mode: 1, label: qsTr("M3U link"), icon: "link" }
                        ]
                        delegate: AbstractButton {
                            id: segment
                            required property var modelData
                            objectName: modelData.mode === 0 ? "providerModeXtream" : "providerModeM3u"
                            Layout.fillWidth: true
                            implicitHeight: 40
                            enabled: dialog.host.inputsEnabled
                            checkable: false
                            readonly property bool selected: dialog.host.mode === modelData.mode
                            onClicked: dialog.host.mode = modelData.mode
                            background: Rectangle {
                                radius: 10
                                color: segment.selected ? AppTheme.selectedFill : AppTheme.surface2
                                opacity: segment.enabled ? 1 : 0.5
                            }
                            contentItem: Item {
                                Row {
                                    spacing: 6
                                    anchors.centerIn: parent
                                    MaterialIcon {
                                        name: segment.modelData.icon
                                        size: 18
                                        color: segment.selected ? AppTheme.onSelectedFill : AppTheme.text
                                    }
                                    Text {
                                        text: segment.modelData.label
                                        color: segment.selected ? AppTheme.onSelectedFill : AppTheme.text
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 13
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                            }
                        }
                    }
                }

                // Inputs of the mode.
                ProviderTextField {
                    objectName: "providerServerField"
                    visible: dialog.host.mode === 0
                    Layout.fillWidth: true
                    label: qsTr("Server URL")
                    hint: "http://server:port"
                    icon: "dns"
                    text: dialog.host.server
                    errorText: dialog.host.serverError
                    enabled: dialog.host.inputsEnabled
                    onEdited: value => dialog.host.server = value
                }
                ProviderTextField {
                    objectName: "providerUsernameField"
                    visible: dialog.host.mode === 0
                    Layout.fillWidth: true
                    label: qsTr("Username")
                    hint: qsTr("Username")
                    icon: "person"
                    text: dialog.host.username
                    errorText: dialog.host.usernameError
                    enabled: dialog.host.inputsEnabled
                    onEdited: value => dialog.host.username = value
                }
                ProviderTextField {
                    objectName: "providerPasswordField"
                    visible: dialog.host.mode === 0
                    Layout.fillWidth: true
                    label: qsTr("Password")
                    hint: qsTr("Password")
                    icon: "lock"
                    hidden: true
                    text: dialog.host.password
                    errorText: dialog.host.passwordError
                    enabled: dialog.host.inputsEnabled
                    onEdited: value => dialog.host.password = value
                }
                ProviderTextField {
                    objectName: "providerM3uField"
                    visible: dialog.host.mode === 1
                    Layout.fillWidth: true
                    label: qsTr("M3U playlist URL")
                    hint: "http://serveur/playlist.m3u"
                    icon: "link"
                    keyboard: Qt.ImhUrlCharactersOnly
                    text: dialog.host.m3u
                    errorText: dialog.host.m3uError
                    enabled: dialog.host.inputsEnabled
                    onEdited: value => dialog.host.m3u = value
                }

                // Error box.
                Rectangle {
                    objectName: "providerDialogError"
                    visible: dialog.host.hasError
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 20
                    radius: 12
                    color: Qt.rgba(0.9, 0.28, 0.3, 0.12)
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        MaterialIcon {
                            name: "error_outline"
                            size: 18
                            color: "#E5484D"
                            Layout.alignment: Qt.AlignTop
                        }
                        Text {
                            objectName: "providerDialogErrorText"
                            Layout.fillWidth: true
                            text: dialog.host.error
                            color: "#E5484D"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                        }
                    }
                }

                // Download progress.
                ColumnLayout {
                    objectName: "providerSyncProgress"
                    visible: dialog.host.syncing
                    Layout.fillWidth: true
                    spacing: 6
                    ProgressBar {
                        objectName: "providerSyncBar"
                        Layout.fillWidth: true
                        implicitHeight: 5
                        from: 0
                        to: 1
                        value: Math.max(0, Math.min(1, dialog.host.syncProgress))
                        indeterminate: dialog.host.syncProgress <= 0
                        background: Rectangle {
                            implicitHeight: 5
                            radius: 2.5
                            color: AppTheme.surface2
                        }
                    }
                    Text {
                        objectName: "providerSyncLabel"
                        Layout.fillWidth: true
                        text: dialog.host.syncLabel
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        wrapMode: Text.Wrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("You can close this window, the refresh keeps running in the background.")
                        color: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                }

                Text {
                    Layout.fillWidth: true
                    text: qsTr("By saving, you confirm you have lawful access to the service you are setting up. OrvanelTV provides no content and only plays what your provider serves.")
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                }

                Button {
                    id: saveButton
                    objectName: "providerDialogSave"
                    Layout.fillWidth: true
                    implicitHeight: 46
                    enabled: dialog.host.submitEnabled
                    Accessible.name: qsTr("Save")
                    onClicked: dialog.host.submit()
                    background: Rectangle {
                        radius: 14
                        color: AppTheme.selectedFill
                        opacity: saveButton.enabled ? 1 : 0.6
                    }
                    contentItem: Item {
                        implicitHeight: 22
                        Text {
                            anchors.centerIn: parent
                            visible: dialog.host.submitEnabled
                            text: qsTr("Save")
                            color: AppTheme.onSelectedFill
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            visible: !dialog.host.submitEnabled
                            running: visible
                        }
                    }
                }
            }
        }
    }

    // Escape, pressed on the dialog or in an input; the pages below never see it.
    Keys.onEscapePressed: dialog.host.requestClose()

    // The phone pairing, shown over the dialog while the host waits for it.
    Loader {
        id: pairingLoader
        anchors.fill: parent
        property PlaylistQrPairingState pairing: null
        active: pairing !== null
        sourceComponent: PlaylistQrPairingDialog { pairing: pairingLoader.pairing }
    }
    Connections {
        target: dialog.host
        function onPairingRequested(pairing) { pairingLoader.pairing = pairing }
        // The input or button that held the keys is disabled now: the dialog takes them back,
        // or Escape would reach the page below.
        function onBusyChanged() {
            if (!dialog.host.inputsEnabled)
                dialog.forceActiveFocus()
        }
    }
    Connections {
        target: pairingLoader.pairing
        function onFinished() { pairingLoader.pairing = null }
    }
}
