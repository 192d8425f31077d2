import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The full-window page of a blocked version: it only offers the download of the latest one,
// and when no browser opens shows the address to open from another device.
Rectangle {
    id: page

    required property AppUpdateGateModel gateModel

    color: AppTheme.light ? "#F5F6F8" : "#0A0A0A"
    objectName: "updateRequiredPage"

    // Nothing below can be reached: every pointer and key stops here.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }
    Keys.onPressed: (event) => event.accepted = true

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: 32
        contentWidth: width
        contentHeight: Math.max(height, card.height)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: card
            width: Math.min(460, scroller.width)
            height: column.implicitHeight + 60
            x: (scroller.width - width) / 2
            y: Math.max(0, (scroller.height - height) / 2)

            SquircleShape {
                anchors.fill: parent
                radius: 44
                color: Qt.rgba(1, 1, 1, 0.055)
                borderWidth: 1
                borderColor: Qt.rgba(1, 1, 1, 0.09)
            }

            Column {
                id: column
                x: 30
                y: 30
                width: parent.width - 60

                AppLogo {
                    anchors.horizontalCenter: parent.horizontalCenter
                    logoHeight: 44
                    variant: AppLogo.Variant.Full
                    height: implicitHeight
                    width: implicitWidth
                }
                Item { width: 1; height: 24 }
                Text {
                    objectName: "updateTitle"
                    width: parent.width
                    text: page.gateModel.title
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.weight: Font.Bold
                    font.pixelSize: 19
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 12 }
                Text {
                    width: parent.width
                    text: page.gateModel.explanation
                    color: AppTheme.textDim
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    lineHeight: 1.45
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 24 }
                Button {
                    id: download
                    objectName: "downloadButton"
                    width: parent.width
                    height: 48
                    focus: true
                    enabled: !page.gateModel.opening
                    Accessible.name: page.gateModel.downloadLabel
                    Component.onCompleted: forceActiveFocus()
                    onClicked: page.gateModel.download()
                    // Focus never travels to the pages below.
                    KeyNavigation.tab: download
                    KeyNavigation.backtab: download
                    Keys.onReturnPressed: page.gateModel.download()
                    Keys.onEnterPressed: page.gateModel.download()
                    contentItem: Item {
                        Text {
                            anchors.centerIn: parent
                            visible: !page.gateModel.opening
                            text: page.gateModel.downloadLabel
                            color: AppTheme.currentTheme.filledButtonForeground
                            font.family: AppTheme.fontFamily
                            font.weight: Font.Medium
                            font.pixelSize: 14
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            visible: page.gateModel.opening
                            running: visible
                            width: 20
                            height: 20
                        }
                    }
                    background: SquircleShape {
                        radius: AppTheme.borderRadius
                        color: AppTheme.currentTheme.filledButtonBackground
                        opacity: download.enabled ? 1 : 0.6
                    }
                }
                Item { width: 1; height: 14; visible: page.gateModel.openFailed }
                Text {
                    objectName: "openFailedNotice"
                    visible: page.gateModel.openFailed
                    width: parent.width
                    text: page.gateModel.openFailedNotice
                    color: Qt.rgba(1, 0x52 / 255, 0x52 / 255, 0.9)
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 6; visible: page.gateModel.openFailed }
                TextEdit {
                    objectName: "downloadAddress"
                    visible: page.gateModel.openFailed
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    text: page.gateModel.downloadAddress
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.weight: Font.DemiBold
                    font.pixelSize: 12
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAnywhere
                }
                Item { width: 1; height: 18; visible: page.gateModel.versionLine.length > 0 }
                Text {
                    objectName: "versionLine"
                    visible: page.gateModel.versionLine.length > 0
                    width: parent.width
                    text: page.gateModel.versionLine
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
