import QtQuick
import Orvanel.Shared

// "Beta" next to the product logo while the installed version's major number is below 1.
Item {
    id: badge

    property AppUpdateStatusSource source: null
    property real fontSize: 9
    property real leftPadding: 6
    property real topPadding: 2
    property real rightPadding: 0
    property real bottomPadding: 0

    readonly property bool shown: source !== null && source.beta

    visible: shown
    implicitWidth: shown ? label.implicitWidth + leftPadding + rightPadding : 0
    implicitHeight: shown ? label.implicitHeight + topPadding + bottomPadding : 0

    Text {
        id: label
        x: badge.leftPadding
        y: badge.topPadding
        //: The version badge; the same word in every language.
        text: qsTr("Beta")
        color: AppTheme.accent
        font.family: AppTheme.fontFamily
        font.pixelSize: badge.fontSize
        font.weight: Font.DemiBold
        font.letterSpacing: 0.4
        lineHeight: 1.1
    }
}
