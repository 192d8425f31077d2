import QtQuick
import QtQuick.Controls
import QtQuick.Shapes as Shapes
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The side panel of profiles: the open profile in the header, a tile per profile ("Watching"
// and a check on the open one) and "Manage profiles". It only reports: another profile was
// chosen, manage was chosen, or close (the close button and the open profile's tile). Light
// text on darkened glass in both appearances.
Item {
    id: drawer

    // [{id, name, avatarId, accentColor, active}], in order.
    property var profiles: []
    property bool hasActiveProfile: false
    property string activeName
    property string activeAvatarId
    property color accent: "#7E57C2"

    signal chooseProfile(string profileId)
    signal manage()
    signal close()

    function ink(alpha) { return Qt.rgba(1, 1, 1, alpha) }
    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    // Panel: rounded on the left, square on the right (its blur is drawn by the host, which
    // moves it with the slide).
    RectangularGlow {
        anchors.fill: parent
        anchors.leftMargin: -10
        glowRadius: 17
        cornerRadius: 26 + glowRadius
        color: Qt.rgba(0, 0, 0, 0.42)
    }
    // Over a light page the glass alone stays pale under the light text: a dark base first.
    SquircleShape {
        anchors.fill: parent
        visible: AppTheme.light
        topLeftRadius: 26
        bottomLeftRadius: 26
        topRightRadius: 0
        bottomRightRadius: 0
        color: Qt.rgba(0.07, 0.08, 0.1, 0.72)
    }
    SquircleShape {
        anchors.fill: parent
        topLeftRadius: 26
        bottomLeftRadius: 26
        topRightRadius: 0
        bottomRightRadius: 0
        borderColor: drawer.ink(0.13)
        borderWidth: 1
        gradient: Shapes.LinearGradient {
            x1: drawer.width; y1: 0
            x2: 0; y2: drawer.height
            GradientStop { position: 0.0; color: drawer.tint(drawer.accent, 0.13) }
            GradientStop { position: 0.38; color: Qt.rgba(0, 0, 0, 0.64) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.48) }
        }
    }

    Column {
        anchors.fill: parent

        // Header.
        Item {
            width: parent.width
            height: 18 + 42 + 14
            Rectangle {
                id: headerAvatar
                x: 18
                y: 18
                width: 42
                height: 42
                radius: 21
                color: drawer.tint(drawer.accent, 0.38)
                border.color: drawer.ink(0.18)
                border.width: 1
                ProfileAvatarContent {
                    anchors.fill: parent
                    insets: 2
                    avatarId: drawer.hasActiveProfile ? drawer.activeAvatarId : ""
                    textSize: 20
                    iconSize: 22
                }
            }
            Column {
                x: headerAvatar.x + 42 + 12
                width: parent.width - x - 36 - 14 - 8
                anchors.verticalCenter: headerAvatar.verticalCenter
                spacing: 3
                Text {
                    width: parent.width
                    text: qsTr("PROFILES")
                    color: drawer.ink(0.5)
                    font.family: AppTheme.fontFamily
                    font.weight: Font.Bold
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "drawerActiveName"
                    visible: drawer.hasActiveProfile
                    width: parent.width
                    text: drawer.activeName
                    color: drawer.ink(0.94)
                    font.family: AppTheme.fontFamily
                    font.weight: Font.DemiBold
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Rectangle {
                objectName: "drawerClose"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: headerAvatar.verticalCenter
                width: 36
                height: 36
                radius: 18
                color: drawer.ink(closeMouse.containsMouse ? 0.11 : 0.045)
                border.color: drawer.ink(0.08)
                border.width: 1
                Behavior on color { ColorAnimation { duration: 150 } }
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 19
                    color: drawer.ink(closeMouse.containsMouse ? 0.88 : 0.58)
                }
                MouseArea {
                    id: closeMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: drawer.close()
                }
                ToolTip.visible: closeMouse.containsMouse
                // The toolkit's own wording, from Qt's translations.
                readonly property string toolkitContext: "QPlatformTheme"
                readonly property string toolkitText: "Close"
                ToolTip.text: qsTranslate(toolkitContext, toolkitText)
                ToolTip.delay: 500
            }
        }

        Rectangle {
            x: 16
            width: parent.width - 32
            height: 1
            color: drawer.ink(0.09)
        }
        Item { width: 1; height: 8 }

        ListView {
            id: list
            x: 14
            width: parent.width - 28
            height: drawer.height - (18 + 42 + 14) - 1 - 8 - 18 - (46 + 16)
            clip: true
            model: drawer.profiles
            spacing: 0
            delegate: Item {
                id: tileSlot
                required property var modelData
                required property int index
                width: list.width
                height: tile.height + 8

                Item {
                    id: tile
                    objectName: "drawerTile_" + tileSlot.modelData.id
                    y: 4
                    width: parent.width
                    height: 44 + 20
                    readonly property bool active: tileSlot.modelData.active
                    readonly property bool hovered: tileMouse.containsMouse
                    readonly property bool highlighted: active || hovered || activeFocus
                    readonly property color accent: tileSlot.modelData.accentColor
                    activeFocusOnTab: true
                    Keys.onReturnPressed: tile.activate()
                    Keys.onSpacePressed: tile.activate()
                    function activate() {
                        if (tile.active)
                            drawer.close()
                        else
                            drawer.chooseProfile(tileSlot.modelData.id)
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 18
                        color: tile.active ? "transparent" : drawer.ink(tile.activeFocus ? 0.11 : (tile.hovered ? 0.075 : 0.032))
                        gradient: tile.active ? activeGradient : null
                        border.width: 1
                        border.color: tile.active ? drawer.tint(tile.accent, 0.36) : drawer.ink(tile.hovered ? 0.14 : 0.07)
                        Behavior on color { ColorAnimation { duration: 170; easing.type: Easing.OutCubic } }
                        Gradient {
                            id: activeGradient
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.0; color: drawer.tint(tile.accent, 0.24) }
                            GradientStop { position: 1.0; color: drawer.ink(0.105) }
                        }
                    }

                    Row {
                        x: 11
                        width: parent.width - 22
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 0
                        Rectangle {
                            width: 44
                            height: 44
                            radius: 22
                            color: drawer.tint(tile.accent, tile.highlighted ? 0.42 : 0.28)
                            border.color: drawer.ink(tile.highlighted ? 0.32 : 0.13)
                            border.width: tile.highlighted ? 1.4 : 1
                            Behavior on color { ColorAnimation { duration: 160 } }
                            ProfileAvatarContent {
                                anchors.fill: parent
                                insets: 2
                                avatarId: tileSlot.modelData.avatarId
                                textSize: 20
                                iconSize: 22
                            }
                        }
                        Item { width: 12; height: 1 }
                        Column {
                            width: parent.width - 44 - 12 - 8 - 28
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Text {
                                width: parent.width
                                text: tileSlot.modelData.name
                                color: drawer.ink(0.94)
                                font.family: AppTheme.fontFamily
                                font.weight: Font.Bold
                                font.pixelSize: 15
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Rectangle {
                                objectName: "drawerWatching"
                                visible: tile.active
                                width: watching.implicitWidth + 16
                                height: watching.implicitHeight + 6
                                radius: height / 2
                                color: drawer.tint(tile.accent, 0.18)
                                border.color: drawer.ink(0.08)
                                border.width: 1
                                Text {
                                    id: watching
                                    anchors.centerIn: parent
                                    text: qsTr("Watching")
                                    color: drawer.ink(0.66)
                                    font.family: AppTheme.fontFamily
                                    font.weight: Font.DemiBold
                                    font.pixelSize: 11
                                }
                            }
                        }
                        Item { width: 8; height: 1 }
                        Rectangle {
                            width: 28
                            height: 28
                            radius: 14
                            anchors.verticalCenter: parent.verticalCenter
                            color: tile.active ? drawer.tint(tile.accent, 0.22) : drawer.ink(0.08)
                            border.color: tile.active ? drawer.tint(tile.accent, 0.36) : drawer.ink(0.12)
                            border.width: 1
                            opacity: tile.active ? 1 : ((tile.hovered || tile.activeFocus) ? 0.68 : 0)
                            Behavior on opacity { NumberAnimation { duration: 150 } }
                            MaterialIcon {
                                anchors.centerIn: parent
                                name: tile.active ? "check" : "chevron_right"
                                size: tile.active ? 17 : 18
                                color: drawer.ink(0.78)
                            }
                        }
                    }

                    MouseArea {
                        id: tileMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: tile.activate()
                    }
                }
            }
        }

        Item { width: 1; height: 18 }

        Rectangle {
            objectName: "drawerManage"
            x: 14
            width: parent.width - 28
            height: 46
            radius: 18
            color: drawer.ink(manageMouse.containsMouse ? 0.10 : 0.05)
            border.color: drawer.ink(0.10)
            border.width: 1
            Behavior on color { ColorAnimation { duration: 160 } }
            Row {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                MaterialIcon { name: "tune"; size: 17; color: drawer.ink(0.72); anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.parent.width - 14 - 17 - 10 - 10 - 18 - 14
                    text: qsTr("Manage profiles")
                    color: drawer.ink(0.84)
                    font.family: AppTheme.fontFamily
                    font.weight: Font.DemiBold
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                MaterialIcon { name: "chevron_right"; size: 18; color: drawer.ink(0.46); anchors.verticalCenter: parent.verticalCenter }
            }
            MouseArea {
                id: manageMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: drawer.manage()
            }
        }
    }
}
