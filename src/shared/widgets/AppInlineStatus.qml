import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The one-line pill form of a status, used inside rows.
Item {
    id: inline

    property string icon
    property string text
    property Item backdrop: null

    implicitWidth: 15 + 7 + label.implicitWidth + 24
    implicitHeight: row.implicitHeight + 18

    Rectangle {
        id: pillMask
        anchors.fill: parent
        radius: height / 2
        visible: false
    }
    Item {
        anchors.fill: parent
        layer.enabled: inlineBlur.blurs
        layer.effect: OpacityMask {
            maskSource: pillMask
        }
        TvAwareBackdropBlur {
            id: inlineBlur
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
        spacing: 7
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: inline.icon
            size: 15
            color: AppTheme.textDim
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, inline.width - 24 - 22))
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
