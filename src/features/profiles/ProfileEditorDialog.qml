import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Shared
import Orvanel.Features.Profiles

// The profile editor: name, avatar, accent colour and, for a new profile, its playlist mode.
// Save does nothing for a blank name; Enter in the name field does not save.
Popup {
    id: dialog

    property ProfileEditorDialogModel model: null
    readonly property color selectionColor: AppTheme.light ? "#242A31" : "#D0D0D0"
    readonly property color swatchRing: AppTheme.light ? "#101418" : "#F0F0F0"
    readonly property color monoOverlay: AppTheme.light ? "#000000" : "#FFFFFF"

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (model) model.cancel()
    onOpened: nameField.forceActiveFocus()

    background: Rectangle {
        color: AppTheme.surface
        radius: AppTheme.borderRadiusLg
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    contentItem: Column {
        spacing: 16
        enabled: dialog.model !== null

        Text {
            objectName: "editorTitle"
            text: dialog.model && dialog.model.editing ? qsTr("Edit profile") : qsTr("New profile")
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }

        ScrollView {
            width: 380
            height: Math.min(form.implicitHeight, (dialog.parent ? dialog.parent.height : 720) - 150)
            contentWidth: 380
            clip: true

            Column {
                id: form
                width: 380

                TvGatedTextField {
                    id: nameField
                    objectName: "profileNameField"
                    width: parent.width
                    placeholderText: qsTr("Name")
                    font.pixelSize: 14
                    leftPadding: 12
                    rightPadding: 12
                    text: dialog.model ? dialog.model.name : ""
                    onTextEdited: if (dialog.model) dialog.model.name = text
                    background: Rectangle {
                        radius: AppTheme.borderRadius
                        color: "transparent"
                        border.width: nameField.activeFocus ? 2 : 1
                        border.color: Qt.rgba(dialog.monoOverlay.r, dialog.monoOverlay.g, dialog.monoOverlay.b,
                                              nameField.activeFocus ? 0.6 : 0.24)
                    }
                    color: AppTheme.text
                }

                Item { width: 1; height: 18 }

                Text {
                    text: qsTr("Avatar")
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Item { width: 1; height: 8 }
                Flow {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: dialog.model ? dialog.model.avatarIds : []
                        delegate: AbstractButton {
                            id: avatarChoice
                            required property string modelData
                            required property int index
                            readonly property bool selected: dialog.model && dialog.model.selectedAvatarIndex === index
                            objectName: "avatarChoice_" + modelData
                            width: 58
                            height: 58
                            focusPolicy: Qt.TabFocus
                            checkable: false
                            Accessible.role: Accessible.Button
                            Accessible.checked: selected
                            onClicked: dialog.model.emoji = modelData
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            background: Rectangle {
                                radius: width / 2
                                color: "transparent"
                                border.width: avatarChoice.selected ? 2.4 : 1.2
                                border.color: avatarChoice.selected ? dialog.selectionColor
                                    : Qt.rgba(dialog.monoOverlay.r, dialog.monoOverlay.g, dialog.monoOverlay.b, 0.16)
                                Behavior on border.width { NumberAnimation { duration: 160 } }
                            }
                            contentItem: Item {
                                ProfileAvatarContent {
                                    anchors.fill: parent
                                    anchors.margins: 3
                                    avatarId: avatarChoice.modelData
                                }
                                Rectangle {
                                    visible: avatarChoice.selected
                                    width: 20
                                    height: 20
                                    radius: 10
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    color: dialog.selectionColor
                                    border.width: 2
                                    border.color: AppTheme.surface
                                    MaterialIcon {
                                        anchors.centerIn: parent
                                        name: "check"
                                        size: 13
                                        color: AppTheme.light ? "white" : "#101418"
                                    }
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: width / 2
                                    color: "transparent"
                                    border.width: avatarChoice.visualFocus ? 2 : 0
                                    border.color: AppTheme.accent
                                }
                            }
                        }
                    }
                }

                Item { width: 1; height: 18 }

                Text {
                    text: qsTr("Color")
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Item { width: 1; height: 8 }
                Flow {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: dialog.model ? dialog.model.colors : []
                        delegate: Rectangle {
                            required property color modelData
                            required property int index
                            objectName: "colorChoice_" + index
                            width: 36
                            height: 36
                            radius: 18
                            color: modelData
                            border.width: 2
                            border.color: dialog.model && dialog.model.selectedColorIndex === index
                                ? dialog.swatchRing : "transparent"
                            TapHandler {
                                onTapped: dialog.model.chooseColor(parent.index)
                            }
                        }
                    }
                }

                Column {
                    visible: dialog.model !== null && !dialog.model.editing
                    width: parent.width
                    spacing: 0

                    Item { width: 1; height: 20 }
                    Text {
                        text: qsTr("Profile playlist")
                        color: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                    Item { width: 1; height: 6 }
                    Text {
                        width: parent.width
                        text: qsTr("Favorites, watch history, recommendations and progress stay separate.")
                        color: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        lineHeight: 1.35
                        wrapMode: Text.Wrap
                    }
                    Item { width: 1; height: 10 }
                    ProfilePlaylistChoiceTile {
                        objectName: "inheritChoice"
                        visible: dialog.model !== null && dialog.model.hasInheritSource
                        width: parent.width
                        iconName: "content_copy"
                        title: qsTr("Use %1's playlist").arg(dialog.model ? dialog.model.inheritSourceName : "")
                        subtitle: qsTr("Same playlist, separate tastes and progress.")
                        selected: dialog.model !== null && dialog.model.playlistMode === ProfileEditorDialogModel.InheritFirstProfile
                        onClicked: dialog.model.playlistMode = ProfileEditorDialogModel.InheritFirstProfile
                    }
                    Item {
                        visible: dialog.model !== null && dialog.model.hasInheritSource
                        width: 1
                        height: 8
                    }
                    ProfilePlaylistChoiceTile {
                        objectName: "newPlaylistChoice"
                        width: parent.width
                        iconName: "playlist_add"
                        title: qsTr("Set up a new playlist")
                        subtitle: qsTr("Add a different playlist for this profile.")
                        selected: dialog.model !== null && dialog.model.playlistMode === ProfileEditorDialogModel.NewPlaylist
                        onClicked: dialog.model.playlistMode = ProfileEditorDialogModel.NewPlaylist
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 12

            ProfileDialogButton {
                objectName: "editorCancel"
                text: qsTr("Cancel")
                font.weight: Font.Medium
                onClicked: dialog.model.cancel()
            }
            ProfileDialogButton {
                objectName: "editorSave"
                text: qsTr("Save")
                font.weight: Font.DemiBold
                onClicked: dialog.model.submit()
            }
        }
    }
}
