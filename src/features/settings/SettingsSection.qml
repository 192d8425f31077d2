import QtQuick
import Orvanel.Shared
import Orvanel.Features.Settings

// A titled block of a settings panel: an accent bar and the title in capitals, then its content.
Column {
    id: section

    property string title
    default property alias content: body.data

    spacing: 12

    Row {
        width: section.width
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: 13
            radius: 2
            color: AppTheme.monoOverlay(0.22)
        }
        Text {
            objectName: "settingsSectionHeading"
            width: parent.width - 13
            text: SettingsStyle.sectionHeading(section.title)
            color: AppTheme.textDim
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 1.1
            elide: Text.ElideRight
        }
    }

    Column {
        id: body
        width: section.width
        spacing: SettingsStyle.fieldGap
    }
}
