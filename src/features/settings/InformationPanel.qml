import QtQuick
import Orvanel.Shared
import Orvanel.Features.Settings

// The "Information" panel: the community and support cards, then the legal documents.
Column {
    id: panel

    required property SettingsServices services
    readonly property InformationPanelModel model: panelModel

    objectName: "informationPanel"
    spacing: SettingsStyle.sectionBlockGap

    InformationPanelModel {
        id: panelModel
        services: panel.services
    }

    SettingsSection {
        width: panel.width
        visible: panelModel.communityVisible || panelModel.supportVisible
        title: qsTr("Support")
        Column {
            width: parent.width
            spacing: SettingsStyle.fieldGap
            InformationLinkCard {
                width: parent.width
                visible: panelModel.communityVisible
                title: qsTr("OrvanelTV Discord")
                description: qsTr("General chat, assistance, tickets and bug reports with the community.")
                buttonText: qsTr("Open Discord")
                buttonObjectName: "openDiscord"
                busy: panelModel.communityBusy
                onActivated: panelModel.openCommunity()
                badge: Component {
                    Rectangle {
                        width: SettingsStyle.iconBadgeSize
                        height: width
                        radius: 12
                        color: Qt.rgba(0x58 / 255, 0x65 / 255, 0xF2 / 255, 0.12)
                        border.width: 1
                        border.color: Qt.rgba(0x58 / 255, 0x65 / 255, 0xF2 / 255, 0.24)
                        Image {
                            anchors.centerIn: parent
                            width: parent.width * 0.56
                            height: width
                            sourceSize: Qt.size(width, height)
                            source: "qrc:/orvanel/assets/branding/discord.svg"
                        }
                    }
                }
            }
            InformationLinkCard {
                width: parent.width
                visible: panelModel.supportVisible
                title: qsTr("Contact us")
                description: qsTr("A question, an account or billing issue? Reach us by email.")
                address: panelModel.supportAddress
                buttonText: qsTr("Send an email")
                buttonIcon: "mail_outline"
                buttonObjectName: "sendEmail"
                busy: panelModel.mailBusy
                onActivated: panelModel.openMail()
                badge: Component { SettingsIconBadge { icon: "mail_outline" } }
            }
        }
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Legal")
        Column {
            width: parent.width
            spacing: SettingsStyle.fieldGap
            InformationLinkCard {
                width: parent.width
                title: qsTr("Terms of use")
                description: qsTr("What you accept by using OrvanelTV.")
                address: panelModel.termsUrl
                buttonText: qsTr("Open")
                buttonObjectName: "openTerms"
                onActivated: panelModel.openDocument(panelModel.termsUrl)
                badge: Component { SettingsIconBadge { icon: "gavel" } }
            }
            InformationLinkCard {
                width: parent.width
                title: qsTr("Privacy policy")
                description: qsTr("What data is collected, why, and your rights over it.")
                address: panelModel.privacyUrl
                buttonText: qsTr("Open")
                buttonObjectName: "openPrivacy"
                onActivated: panelModel.openDocument(panelModel.privacyUrl)
                badge: Component { SettingsIconBadge { icon: "privacy_tip" } }
            }
        }
    }
}
