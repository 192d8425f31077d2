import QtQuick
import QtQuick.Dialogs
import Orvanel.Shared
import Orvanel.Features.Settings

// The "Storage" panel: where offline downloads are saved.
Column {
    id: panel

    required property SettingsServices services
    readonly property StoragePanelModel model: panelModel

    objectName: "storagePanel"
    spacing: SettingsStyle.sectionBlockGap

    StoragePanelModel {
        id: panelModel
        services: panel.services
    }

    SettingsSection {
        width: panel.width
        title: qsTr("Offline downloads")
        PlaybackSettingsBody {
            width: parent.width
            icon: "folder"
            title: qsTr("Offline downloads")
            description: qsTr("Choose where downloaded movies and episodes are stored. The default is inside the app data folder. Avoid cloud-synced or network folders for more reliable downloads.")
            Rectangle {
                width: parent.width
                height: pathText.implicitHeight + 24
                radius: AppTheme.borderRadiusSm
                color: "transparent"
                border.width: 1
                border.color: AppTheme.monoOverlay(0.14)
                Text {
                    id: pathText
                    objectName: "downloadFolderPath"
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: panelModel.pathText
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
            }
            Item { width: 1; height: 4 }
            SettingsOutlinedButton {
                objectName: "chooseFolder"
                text: qsTr("Choose folder…")
                iconName: "folder_open"
                onClicked: panelModel.chooseFolder()
            }
            AccountDialogTextButton {
                objectName: "useDefaultFolder"
                visible: panelModel.customFolder
                text: "↺  " + qsTr("Use default folder")
                onClicked: panelModel.resetFolder()
            }
        }
    }

    FolderDialog {
        visible: panelModel.picking
        onAccepted: panelModel.answerFolder(selectedFolder.toString().startsWith("file:")
                                            ? decodeURIComponent(selectedFolder.toString().replace(/^file:\/\//, ""))
                                            : "")
        onRejected: panelModel.answerFolder("")
    }
}
