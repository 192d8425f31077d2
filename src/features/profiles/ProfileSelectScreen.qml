import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Orvanel.Shared
import Orvanel.Features.Profiles

// "Who is watching?": the account's profiles as circles in a wrap (choosing one opens it), the
// add circle only while the account has no profile, and the account bar with "Sign out".
Rectangle {
    id: screen

    required property ProfileScreenServices services
    property AppRouter router
    property string path
    property AppUpdateStatusSource updateStatus: null

    objectName: "profileSelectScreen"
    color: AppTheme.background

    Component.onCompleted: {
        if (router)
            router.notePageShown("ProfileSelectScreen", path)
        pageModel.initState()
    }

    ProfileSelectModel {
        id: pageModel
        objectName: "profileSelectModel"
        services: screen.services
    }

    Item {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(780, screen.width)
        height: parent.height

        Column {
            anchors.centerIn: parent
            width: parent.width - 56
            spacing: 0

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: logo.width
                height: logo.height
                AppLogo {
                    id: logo
                    logoHeight: 48
                }
                BetaBadge {
                    anchors.left: logo.right
                    anchors.top: logo.top
                    source: screen.updateStatus
                }
            }

            Item { width: 1; height: 28 }

            Text {
                objectName: "profileSelectTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Who is watching?")
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 26
                font.weight: Font.DemiBold
            }

            Item { width: 1; height: 32 }

            // The circles in runs 28 px apart, 26 px between runs, each run centred (a last run
            // that is not full too).
            Column {
                id: wrap
                objectName: "profileWrap"
                readonly property int perRun: Math.max(1, Math.floor((parent.width + 28) / (154 + 28)))
                readonly property int count: pageModel.showAddCircle ? 1 : pageModel.profileCount
                width: parent.width
                spacing: 26

                Repeater {
                    model: pageModel.showAddCircle ? 0 : Math.ceil(wrap.count / wrap.perRun)
                    delegate: Row {
                        id: run
                        required property int index
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 28

                        Repeater {
                            model: pageModel.profiles
                            delegate: Loader {
                                id: slot
                                required property int index
                                required property string profileId
                                required property string name
                                required property color accentColor
                                required property string emoji
                                active: index >= run.index * wrap.perRun && index < (run.index + 1) * wrap.perRun
                                visible: active
                                sourceComponent: ProfileCircle {
                                    objectName: "profileCircle_" + slot.profileId
                                    label: slot.name
                                    avatarId: slot.emoji
                                    accent: slot.accentColor
                                    lastActive: slot.profileId === pageModel.lastActiveProfileId
                                    onActivated: pageModel.chooseProfile(slot.profileId)
                                }
                            }
                        }
                    }
                }

                ProfileCircle {
                    objectName: "addProfileCircle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: pageModel.showAddCircle
                    adding: true
                    busy: pageModel.addingProfile
                    label: qsTr("Add profile")
                    onActivated: pageModel.addProfile()
                }
            }
        }
    }

    // The account bar, over the bottom of the page.
    Rectangle {
        objectName: "accountBar"
        visible: pageModel.showAccountBar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        width: Math.min(barRow.implicitWidth + 40, screen.width - 56)
        height: barRow.implicitHeight + 24
        radius: AppTheme.borderRadiusLg
        color: (AppTheme.light ? Qt.rgba(0, 0, 0, 0.055) : Qt.rgba(1, 1, 1, 0.055))
        border.color: (AppTheme.light ? Qt.rgba(0, 0, 0, 0.10) : Qt.rgba(1, 1, 1, 0.10))

        Row {
            id: barRow
            anchors.centerIn: parent
            spacing: 14

            Row {
                spacing: 10
                anchors.verticalCenter: parent.verticalCenter
                MaterialIcon {
                    name: "account_circle"
                    size: 20
                    color: AppTheme.textMuted
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: Math.min(implicitWidth, 280)
                        text: qsTr("OrvanelTV account")
                        color: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "accountEmail"
                        visible: pageModel.accountEmail.length > 0
                        width: Math.min(implicitWidth, 280)
                        text: pageModel.accountEmail
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                }
            }

            AbstractButton {
                id: signOut
                objectName: "signOutButton"
                anchors.verticalCenter: parent.verticalCenter
                enabled: !pageModel.loggingOut
                hoverEnabled: true
                implicitWidth: signOutRow.implicitWidth + 28
                implicitHeight: 40
                onClicked: pageModel.logout()
                HoverHandler { cursorShape: signOut.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
                background: Rectangle {
                    radius: AppTheme.borderRadiusSm
                    color: signOut.hovered ? Qt.rgba(0.94, 0.33, 0.31, 0.10) : "transparent"
                    border.color: Qt.rgba(0.94, 0.33, 0.31, 0.34)
                }
                contentItem: Item {
                    Row {
                        id: signOutRow
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon {
                            visible: !pageModel.loggingOut
                            name: "logout"
                            size: 17
                            color: Qt.rgba(0.94, 0.33, 0.31, 0.9)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        BusyIndicator {
                            visible: pageModel.loggingOut
                            running: visible
                            width: 16
                            height: 16
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: qsTr("Sign out")
                            color: Qt.rgba(0.94, 0.33, 0.31, 0.9)
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }

    ProfileDialogLayer {
        anchors.fill: parent
        presenter: pageModel.dialogs
    }
}
