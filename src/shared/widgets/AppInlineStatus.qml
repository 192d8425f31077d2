import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The one-line pill form of a status, used inside rows.
Item {
    id: inline

    property string icon
    property string text
    property Item backdrop: null

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 18

    Item {
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: inline.width
                height: inline.height
                radius: height / 2
            }
        }
        TvAwareBackdropBlur {
            anchors.fill: parent
            sigma: 14
            backdrop: inline.backdrop
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: AppTheme.monoOverlay(0.07)
        border.width: 1
        border.color: AppTheme.monoOverlay(0.12)
    }
    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, inline.width - 24)
        spacing: 7
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: inline.icon
            size: 15
            color: AppTheme.textDim
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, inline.width - 24 - 22)
            text: inline.text
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.weight: Font.Medium
            font.pixelSize: 12 // 11.5 rounded: Qt pixel sizes are whole
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
