import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared
import Orvanel.Features.Settings

// The "OrvanelTV account" panel: the account card with its status, summary and actions, and
// the application's version line.
Column {
    id: panel

    required property SettingsServices services
    property AppRouter router
    readonly property BackendAccountSectionModel model: sectionModel

    objectName: "accountPanel"
    spacing: SettingsStyle.sectionBlockGap

    BackendAccountSectionModel {
        id: sectionModel
        services: panel.services
        router: panel.router
    }

    SettingsSection {
        width: panel.width
        title: qsTr("OrvanelTV account")
        SettingsCard {
            width: parent.width
            Item {
                width: parent.width
                height: cardColumn.implicitHeight + 30
                Column {
                    id: cardColumn
                    x: 16
                    y: 14
                    width: parent.width - 32
                    spacing: 16
                    RowLayout {
                        width: parent.width
                        spacing: SettingsStyle.inlineGap
                        SettingsIconBadge {
                            Layout.alignment: Qt.AlignTop
                            icon: sectionModel.connected ? "verified_user" : "account_circle"
                        }
                        Column {
                            Layout.fillWidth: true
                            spacing: SettingsStyle.smallGap
                            Text {
                                text: qsTr("OrvanelTV account")
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: SettingsStyle.titleFontSize
                                font.weight: Font.DemiBold
                            }
                            Text {
                                objectName: "accountSummary"
                                width: parent.width
                                text: sectionModel.summary
                                wrapMode: Text.Wrap
                                color: AppTheme.textDim
                                font.family: AppTheme.fontFamily
                                font.pixelSize: SettingsStyle.bodyFontSize
                            }
                            Text {
                                visible: sectionModel.connected
                                width: parent.width
                                text: sectionModel.baseUrl
                                elide: Text.ElideRight
                                color: AppTheme.textDim
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 11
                            }
                        }
                        Rectangle {
                            id: pill
                            objectName: "accountStatusPill"
                            Layout.alignment: Qt.AlignTop
                            readonly property color ink: sectionModel.connected ? AppTheme.text : AppTheme.textMuted
                            height: 26
                            width: pillRow.implicitWidth + 20
                            radius: height / 2
                            color: Qt.rgba(ink.r, ink.g, ink.b, sectionModel.connected ? 0.10 : 0.07)
                            border.width: 1
                            border.color: Qt.rgba(ink.r, ink.g, ink.b, sectionModel.connected ? 0.18 : 0.12)
                            Row {
                                id: pillRow
                                anchors.centerIn: parent
                                spacing: 5
                                MaterialIcon {
                                    name: sectionModel.connected ? "check" : "cloud_off"
                                    size: 14
                                    color: pill.ink
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Text {
                                    objectName: "accountStatusText"
                                    text: sectionModel.connected ? qsTr("Connected") : qsTr("Not connected")
                                    color: pill.ink
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                    }

                    SettingsOutlinedButton {
                        objectName: "connectAccountButton"
                        visible: !sectionModel.connected
                        enabled: !sectionModel.busy
                        text: qsTr("Connect OrvanelTV account")
                        iconName: "login"
                        onClicked: sectionModel.connectAccount()
                    }

                    Flow {
                        visible: sectionModel.connected
                        width: parent.width
                        spacing: 10
                        SettingsOutlinedButton {
                            objectName: "resyncButton"
                            enabled: !sectionModel.busy
                            busy: sectionModel.busy
                            text: qsTr("Resync account")
                            iconName: "sync"
                            onClicked: sectionModel.syncNow()
                        }
                        SettingsOutlinedButton {
                            objectName: "changePasswordButton"
                            enabled: !sectionModel.busy
                            text: qsTr("Change password")
                            iconName: "lock_reset"
                            onClicked: sectionModel.changePassword()
                        }
                        SettingsOutlinedButton {
                            objectName: "signOutButton"
                            enabled: !sectionModel.busy
                            danger: true
                            text: qsTr("Sign out")
                            iconName: "logout"
                            onClicked: sectionModel.logout()
                        }
                        SettingsOutlinedButton {
                            objectName: "deleteAccountButton"
                            enabled: !sectionModel.busy
                            danger: true
                            text: qsTr("Delete account")
                            iconName: "delete_forever"
                            onClicked: sectionModel.deleteAccount()
                        }
                    }

                    Text {
                        objectName: "appVersionLine"
                        visible: text !== ""
                        text: sectionModel.versionLine
                        color: AppTheme.textDim
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 11
                    }
                }
            }
        }
    }

    // Each form dialog lives from its opening to its result.
    Loader {
        active: sectionModel.signingIn
        sourceComponent: BackendAuthDialog {
            services: panel.services
            // Later: the dialog must not be torn down inside its own signal.
            onDone: accepted => Qt.callLater(sectionModel.answerSignIn, accepted)
            Component.onCompleted: open()
        }
    }
    Loader {
        active: sectionModel.changingPassword
        sourceComponent: ChangePasswordDialog {
            services: panel.services
            onDone: accepted => Qt.callLater(sectionModel.answerChangePassword, accepted)
            Component.onCompleted: open()
        }
    }

    Dialog {
        objectName: "deleteAccountDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(460, parent ? parent.width - 48 : 460)
        modal: true
        visible: sectionModel.confirmingDeletion
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        onClosed: sectionModel.answerDeletion(false)
        title: qsTr("Delete account")
        contentItem: Text {
            text: qsTr("This action is irreversible. Your account, profiles, favorites and history will be permanently deleted.")
            wrapMode: Text.Wrap
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("Cancel")
                flat: true
                onClicked: sectionModel.answerDeletion(false)
            }
            Button {
                objectName: "deletePermanently"
                text: qsTr("Delete permanently")
                flat: true
                palette.buttonText: SettingsStyle.dangerRed
                onClicked: sectionModel.answerDeletion(true)
            }
        }
    }
}
