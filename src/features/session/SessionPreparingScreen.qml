import QtQuick
import QtQuick.Controls
import Orvanel.Shared
import Orvanel.Features.Session

// The page of "/session-preparing": logo, title, stepped bar, caption and the step label or
// the failure view. The model runs the preparation once the page has drawn its first frame.
// Texts follow the theme, so they read on the light background too.
Rectangle {
    id: screen

    // Black or white at `alpha`, following the appearance (read here, so bindings follow it).
    function mono(alpha) { return AppTheme.light ? Qt.rgba(0, 0, 0, alpha) : Qt.rgba(1, 1, 1, alpha) }

    required property SessionPreparingServices services
    property AppRouter router
    property string path

    objectName: "sessionPreparingScreen"
    color: AppTheme.background

    Component.onCompleted: if (router) router.notePageShown("SessionPreparingScreen", path)

    SessionPreparingModel {
        id: model
        objectName: "sessionPreparingModel"
        services: screen.services
        language: Qt.uiLanguage
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(420, screen.width - 64)

        AppLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            variant: AppLogo.Variant.Full
            logoHeight: 40
        }

        Item { width: 1; height: 28 }

        Text {
            objectName: "sessionPreparingTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: model.title
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }

        Item { width: 1; height: 28 }

        SteppedProgressBar {
            objectName: "sessionPreparingBar"
            width: parent.width
            completed: model.completedSteps
            steps: model.displayTotal
            failed: model.failed
        }

        Item { width: 1; height: 16 }

        Text {
            objectName: "sessionPreparingCaption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: model.caption
            color: screen.mono(0.45)
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            font.letterSpacing: 0.3
        }

        Item { width: 1; height: 20 }

        Text {
            objectName: "sessionPreparingStepLabel"
            visible: !model.failed
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: model.stepLabel
            color: screen.mono(0.72)
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            lineHeight: 1.45
            maximumLineCount: 4
            elide: Text.ElideRight
            wrapMode: Text.Wrap
        }

        Column {
            objectName: "sessionPreparingFailure"
            visible: model.failed
            width: parent.width
            spacing: 24

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: model.failureText
                color: screen.mono(0.65)
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.45
                wrapMode: Text.Wrap
            }

            Button {
                id: continueButton
                objectName: "sessionPreparingContinue"
                anchors.horizontalCenter: parent.horizontalCenter
                text: model.continueLabel
                onClicked: model.openHome()
                contentItem: Text {
                    text: continueButton.text
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 180
                    implicitHeight: 44
                    radius: 12
                    color: AppTheme.surface2
                    opacity: continueButton.down ? 0.8 : 1
                }
            }
        }
    }
}
