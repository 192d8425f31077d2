import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The phone pairing dialog: the QR code of the pairing address, the user code and the
// countdown while it waits; a new code once it expired or failed. The backdrop closes it
// without a result.
Item {
    id: dialog
    objectName: "playlistQrPairingDialog"

    required property PlaylistQrPairingState pairing

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.72)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: dialog.pairing.dismiss()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(320, dialog.width - 48)
        height: column.implicitHeight + 48
        radius: AppTheme.borderRadius
        color: AppTheme.surface
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12

            Text {
                width: parent.width
                text: qsTr("Set up playlists from your phone")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                visible: dialog.pairing.phase === 1
                text: dialog.pairing.profileName
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.textDim
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            // Preparing.
            Column {
                visible: dialog.pairing.phase === 0
                width: parent.width
                spacing: 8
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Preparing…")
                    color: AppTheme.textDim
                    font.family: AppTheme.fontFamily
                }
            }
            // Awaiting the phone.
            Rectangle {
                visible: dialog.pairing.phase === 1
                anchors.horizontalCenter: parent.horizontalCenter
                width: 170
                height: 170
                radius: 12
                color: "white"
                Image {
                    objectName: "pairingQrCode"
                    anchors.centerIn: parent
                    width: 150
                    height: 150
                    smooth: false
                    source: dialog.pairing.qrImageUrl
                }
            }
            Text {
                objectName: "pairingUserCode"
                visible: dialog.pairing.phase === 1
                width: parent.width
                text: dialog.pairing.userCode
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.text
                font.family: "monospace"
                font.pixelSize: 22
                font.bold: true
                font.letterSpacing: 4
            }
            Text {
                width: parent.width
                visible: dialog.pairing.phase === 1
                text: dialog.pairing.instruction
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            Text {
                width: parent.width
                visible: dialog.pairing.phase === 1
                text: dialog.pairing.countdownText
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.textDim
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
            // Ended.
            Text {
                width: parent.width
                visible: dialog.pairing.phase >= 2
                text: dialog.pairing.phase === 2 ? qsTr("This code has expired. Generate a new one.")
                                                 : qsTr("Can't connect. Check your network and try again.")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            Button {
                objectName: "pairingRegenerate"
                visible: dialog.pairing.phase >= 2
                width: parent.width
                text: qsTr("Generate a new code")
                onClicked: dialog.pairing.regenerate()
            }
            Button {
                objectName: "pairingDone"
                visible: dialog.pairing.phase === 1 || (dialog.pairing.phase >= 2 && dialog.pairing.approved)
                width: parent.width
                text: qsTr("Done")
                onClicked: dialog.pairing.done()
            }
        }
    }
}
