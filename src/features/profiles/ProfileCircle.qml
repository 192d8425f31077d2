import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// One circle of the profile picker: a profile's avatar on its accent, or the add circle. The
// last active profile has the thicker, brighter border; hovering glows.
Item {
    id: circle

    property string label
    property string avatarId
    property color accent: "#7E57C2"
    property bool lastActive: false
    property bool adding: false
    property bool busy: false
    readonly property bool highlighted: mouse.containsMouse
    readonly property real discSize: 132

    signal activated()

    width: 154
    height: discSize + 14 + nameText.height

    RectangularGlow {
        anchors.fill: disc
        visible: circle.highlighted
        glowRadius: 18
        spread: 0.1
        cornerRadius: disc.radius + glowRadius
        color: circle.adding ? Qt.rgba(0.816, 0.816, 0.816, 0.35)
                             : Qt.rgba(circle.accent.r, circle.accent.g, circle.accent.b, 0.45)
    }

    Rectangle {
        id: disc
        objectName: "disc"
        anchors.horizontalCenter: parent.horizontalCenter
        width: circle.discSize
        height: circle.discSize
        radius: width / 2
        color: circle.adding ? Qt.rgba(1, 1, 1, circle.highlighted ? 0.12 : 0.07)
                             : Qt.rgba(circle.accent.r, circle.accent.g, circle.accent.b, 0.35)
        border.width: circle.adding ? (circle.highlighted ? 2.5 : 1.5) : (circle.lastActive ? 2.5 : 1.5)
        border.color: circle.adding ? Qt.rgba(1, 1, 1, circle.highlighted ? 0.85 : 0.24)
                                    : Qt.rgba(1, 1, 1, circle.lastActive || circle.highlighted ? 0.85 : 0.20)
        Behavior on border.width { NumberAnimation { duration: 180 } }
        Behavior on color { ColorAnimation { duration: 180 } }

        ProfileAvatarContent {
            visible: !circle.adding
            anchors.fill: parent
            insets: 4
            avatarId: circle.avatarId
            textSize: 52
            iconSize: 50
        }

        MaterialIcon {
            visible: circle.adding && !circle.busy
            anchors.centerIn: parent
            name: "add"
            size: 62
            color: Qt.rgba(1, 1, 1, 0.9)
        }

        BusyIndicator {
            objectName: "addingRing"
            visible: circle.adding && circle.busy
            running: visible
            anchors.centerIn: parent
            width: 36
            height: 36
        }
    }

    Text {
        id: nameText
        anchors.top: disc.bottom
        anchors.topMargin: 14
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: circle.label
        color: Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.88)
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }

    MouseArea {
        id: mouse
        anchors.fill: disc
        hoverEnabled: true
        enabled: !(circle.adding && circle.busy)
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: circle.activated()
    }
}
