import QtQuick
import Orvanel.Shared

// "See all": opens the group's catalog tab. Wide (side by side) when wider than high,
// compact at 132 px high or less, else tall with a 52 px circle.
Item {
    id: card

    property var action: null

    readonly property bool wide: width > height
    readonly property bool compactCard: !wide && height <= 132
    readonly property real diameter: wide ? Math.max(30, Math.min(42, 0.46 * height)) : (compactCard ? 38 : 52)
    readonly property real arrowSize: wide ? 0.48 * diameter : (compactCard ? 18 : 24)
    readonly property real labelSize: wide ? (height > 80 ? 11 : 10) : (compactCard ? 11 : 13)

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("See all")
    Accessible.onPressAction: if (card.action) card.action()

    FocusableCard {
        id: frame
        width: card.width
        height: card.height
        hoverScale: 1.03
        tapAction: card.action

        Rectangle {
            anchors.fill: parent
            radius: AppTheme.borderRadius
            color: Qt.rgba(1, 1, 1, frame.hovered ? 0.08 : 0.04)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, frame.hovered ? 0.22 : 0.1)
            Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
            Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        }

        Grid {
            anchors.centerIn: parent
            columns: card.wide ? 2 : 1
            spacing: card.wide ? 8 : (card.compactCard ? 7 : 10)
            horizontalItemAlignment: Grid.AlignHCenter
            verticalItemAlignment: Grid.AlignVCenter

            Rectangle {
                width: card.diameter
                height: card.diameter
                radius: width / 2
                color: Qt.rgba(1, 1, 1, frame.hovered ? 0.18 : 0.1)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, frame.hovered ? 0.35 : 0.18)
                Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "arrow_forward"
                    size: Math.round(card.arrowSize)
                    color: AppTheme.text
                }
            }
            Text {
                objectName: "seeAllLabel"
                text: qsTr("See all")
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: card.labelSize
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                width: Math.min(implicitWidth, card.width - 16)
            }
        }

        Rectangle {
            visible: !card.wide
            width: card.compactCard ? 28 : 36
            height: 2
            radius: 1
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: card.compactCard ? 11 : 16
            color: Qt.rgba(1, 1, 1, frame.hovered ? 0.5 : 0.2)
        }
    }
}
