import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Auth

// The first screen of a viewer without an account session: sign in or create an account
// with e-mail and password, or continue with Google. The model holds every state and
// action; this file lays out the card.
Rectangle {
    id: screen

    required property AppRouter router
    required property AuthServices services
    property AppUpdateStatusSource updateStatus: null

    readonly property bool compact: height < 600
    readonly property alias model: model
    readonly property color secondaryText: AppTheme.textMuted
    readonly property color errorRed: "#E5484D"

    objectName: "orvanelAccountScreen"
    color: AppTheme.light ? "#F5F6F8" : "#0A0A0A"

    function gap(normal, small) { return compact ? small : normal }

    Component.onCompleted: if (router) router.notePageShown("OrvanelAccountScreen", router.path)

    AccountScreenModel {
        id: model
        services: screen.services
        languageCode: Qt.uiLanguage.length > 0 ? Qt.uiLanguage : Qt.locale().name
        email: emailField.text
        password: passwordField.text
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 2 * verticalInset)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        readonly property real verticalInset: screen.compact ? 12 : 32

        Item {
            id: card
            objectName: "accountCard"
            width: Math.min(440, scroller.width - 64)
            height: column.implicitHeight + 2 * cardInset
            x: (scroller.width - width) / 2
            y: Math.max(scroller.verticalInset, (scroller.height - height) / 2)

            readonly property real cardInset: screen.compact ? 14 : 34

            SquircleShape {
                anchors.fill: parent
                radius: AppTheme.borderRadiusXl
                color: (AppTheme.light ? Qt.rgba(0, 0, 0, 0.055) : Qt.rgba(1, 1, 1, 0.055))
                borderColor: AppTheme.light ? Qt.rgba(0, 0, 0, 0.09) : Qt.rgba(1, 1, 1, 0.09)
                borderWidth: 1
            }

            Column {
                id: column
                x: 34
                y: card.cardInset
                width: card.width - 68
                spacing: 0

                // Header: logo with the beta badge, then the subtitle.
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    AppLogo {
                        logoHeight: 48 / 1.15
                        height: 48
                        width: drawnWidth
                    }
                    BetaBadge {
                        source: screen.updateStatus
                        fontSize: 10
                        leftPadding: 8
                        topPadding: 3
                    }
                }
                Item { width: 1; height: 18 }
                Text {
                    objectName: "accountSubtitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Sign in to recover your profiles, playlists, favorites, history and preferences.")
                    color: screen.secondaryText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    lineHeight: 1.4
                }
                Item { width: 1; height: 26 }

                // Credential fields. Enter in a field never sends the form.
                Row {
                    width: parent.width
                    spacing: 8
                    MaterialIcon { name: "mail_outline"; color: screen.secondaryText; anchors.top: parent.top; anchors.topMargin: 10 }
                    TvGatedTextFormField {
                        id: emailField
                        objectName: "emailField"
                        width: parent.width - 28
                        placeholderText: qsTr("Email")
                        keyboardType: Qt.ImhEmailCharactersOnly
                        enabled: !model.busy
                        errorText: model.emailError
                        autofocus: true
                    }
                }
                Item { width: 1; height: 14 }
                Row {
                    width: parent.width
                    spacing: 8
                    MaterialIcon { name: "lock_outline"; color: screen.secondaryText; anchors.top: parent.top; anchors.topMargin: 10 }
                    TvGatedTextFormField {
                        id: passwordField
                        objectName: "passwordField"
                        width: parent.width - 28 - 36
                        placeholderText: qsTr("Password")
                        obscureText: !model.passwordShown
                        enabled: !model.busy
                        errorText: model.passwordError
                    }
                    // Stays usable while busy.
                    Item {
                        objectName: "eyeButton"
                        width: 28
                        height: 36
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: model.passwordShown ? qsTr("Hide password") : qsTr("Show password")
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: model.passwordShown ? "visibility_off" : "visibility"
                            color: screen.secondaryText
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: model.togglePasswordShown()
                        }
                        Keys.onSpacePressed: model.togglePasswordShown()
                    }
                }

                // Error box.
                Item { width: 1; height: screen.gap(14, 10); visible: model.errorText.length > 0 }
                Rectangle {
                    objectName: "errorBox"
                    visible: model.errorText.length > 0
                    width: parent.width
                    height: errorLabel.implicitHeight + 24
                    radius: AppTheme.borderRadius
                    color: Qt.rgba(0.898, 0.282, 0.302, 0.10)
                    Text {
                        id: errorLabel
                        objectName: "errorText"
                        x: 12
                        y: 12
                        width: parent.width - 24
                        wrapMode: Text.Wrap
                        text: model.errorText
                        color: Qt.rgba(0.898, 0.282, 0.302, 0.9)
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                    }
                }

                // Terms row, register mode only: the whole row toggles the flag.
                Item { width: 1; height: screen.gap(18, 10); visible: model.registerMode }
                Rectangle {
                    id: termsRow
                    objectName: "termsRow"
                    visible: model.registerMode
                    enabled: !model.busy
                    width: parent.width
                    height: termsText.implicitHeight + 12
                    radius: AppTheme.borderRadiusSm
                    color: termsMouse.containsMouse ? (AppTheme.light ? Qt.rgba(0, 0, 0, 0.04) : Qt.rgba(1, 1, 1, 0.04)) : "transparent"
                    opacity: enabled ? 1 : 0.5
                    activeFocusOnTab: enabled
                    Accessible.role: Accessible.CheckBox
                    Accessible.checked: model.termsAccepted
                    Accessible.name: termsText.text
                    Rectangle {
                        x: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        radius: 4
                        color: model.termsAccepted ? AppTheme.selectedFill : "transparent"
                        border.width: model.termsAccepted ? 0 : 1.5
                        border.color: screen.secondaryText
                        MaterialIcon {
                            anchors.centerIn: parent
                            size: 14
                            name: "check"
                            color: AppTheme.onSelectedFill
                            visible: model.termsAccepted
                        }
                    }
                    Text {
                        id: termsText
                        x: 4 + 16 + 10
                        y: 6
                        width: parent.width - x - 4
                        wrapMode: Text.Wrap
                        text: qsTr("I have read and accept the terms of use and the privacy policy.")
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        lineHeight: 1.35
                    }
                    MouseArea {
                        id: termsMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: termsRow.enabled
                        cursorShape: Qt.PointingHandCursor
                        onClicked: model.toggleTermsAccepted()
                    }
                    Keys.onSpacePressed: model.toggleTermsAccepted()
                }

                Item { width: 1; height: screen.gap(24, 14) }
                AuthFilledButton {
                    objectName: "primaryButton"
                    width: parent.width
                    text: model.registerMode ? qsTr("Create account") : qsTr("Connect")
                    busy: model.busy
                    enabled: !model.busy
                    onClicked: model.submit()
                }

                // Links.
                Item { width: 1; height: screen.gap(10, 6) }
                Column {
                    width: parent.width
                    AuthTextButton {
                        objectName: "modeLink"
                        anchors.horizontalCenter: parent.horizontalCenter
                        enabled: !model.busy
                        text: model.registerMode ? qsTr("I already have an OrvanelTV account")
                                                 : qsTr("Create an OrvanelTV account")
                        onClicked: model.toggleRegisterMode()
                    }
                    AuthTextButton {
                        objectName: "forgotLink"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !model.registerMode
                        enabled: !model.busy
                        text: qsTr("Forgot password?")
                        color: screen.secondaryText
                        onClicked: screen.showForgotPasswordSheet()
                    }
                }

                // "or" divider.
                Item { width: 1; height: screen.gap(16, 10) }
                Row {
                    width: parent.width
                    Rectangle { width: (parent.width - orText.width) / 2; height: 1; anchors.verticalCenter: parent.verticalCenter; color: Qt.rgba(0.5, 0.5, 0.5, 0.35) }
                    Text {
                        id: orText
                        leftPadding: 12
                        rightPadding: 12
                        text: qsTr("or")
                        color: screen.secondaryText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                    }
                    Rectangle { width: (parent.width - orText.width) / 2; height: 1; anchors.verticalCenter: parent.verticalCenter; color: Qt.rgba(0.5, 0.5, 0.5, 0.35) }
                }

                Item { width: 1; height: screen.gap(12, 8) }
                AuthFilledButton {
                    objectName: "googleButton"
                    width: parent.width
                    outlined: true
                    enabled: !model.busy
                    text: qsTr("Continue with Google")
                    leading: Component { GoogleMark { } }
                    onClicked: model.signInWithGoogle()
                }

                // Legal footer: the two links stay enabled while busy.
                Item { width: 1; height: screen.gap(16, 8) }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Signing in with a third-party service also accepts the terms of use and the privacy policy.")
                    color: screen.secondaryText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    lineHeight: 1.35
                }
                Item { width: 1; height: 4 }
                Flow {
                    width: parent.width
                    readonly property real linksWidth: termsLink.implicitWidth + privacyLink.implicitWidth
                    leftPadding: Math.max(0, (width - linksWidth) / 2)
                    AuthTextButton {
                        id: termsLink
                        objectName: "termsLink"
                        text: qsTr("Terms of use")
                        fontSize: 11
                        underline: true
                        semiBold: true
                        horizontalPadding: 10
                        verticalPadding: 4
                        color: screen.secondaryText
                        onClicked: model.openTerms()
                    }
                    AuthTextButton {
                        id: privacyLink
                        objectName: "privacyLink"
                        text: qsTr("Privacy policy")
                        fontSize: 11
                        underline: true
                        semiBold: true
                        horizontalPadding: 10
                        verticalPadding: 4
                        color: screen.secondaryText
                        onClicked: model.openPrivacy()
                    }
                }
            }
        }
    }

    // The forgot-password sheet: nothing happens when it closes.
    function showForgotPasswordSheet() {
        const sheet = sheetComponent.createObject(screen)
        sheet.open()
    }

    Component {
        id: sheetComponent
        ForgotPasswordSheet {
            services: screen.services
            onClosed: destroy()
        }
    }
}
