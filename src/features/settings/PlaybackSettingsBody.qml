import QtQuick
import Orvanel.Shared
import Orvanel.Features.Settings

// A playback card: an icon badge, the title over the description, then its controls.
SettingsCard {
    id: body

    property string icon
    property string title
    property string description
    default property alias controls: controlColumn.data

    Item {
        width: body.width
        height: column.implicitHeight + 30
        Column {
            id: column
            x: 16
            y: 14
            width: parent.width - 32
            spacing: SettingsStyle.fieldGap
            Row {
                width: parent.width
                spacing: SettingsStyle.inlineGap
                SettingsIconBadge { icon: body.icon }
                Column {
                    width: parent.width - SettingsStyle.iconBadgeSize - SettingsStyle.inlineGap
                    spacing: SettingsStyle.smallGap
                    Text {
                        width: parent.width
                        text: body.title
                        wrapMode: Text.Wrap
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: SettingsStyle.titleFontSize
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width
                        text: body.description
                        wrapMode: Text.Wrap
                        color: AppTheme.textDim
                        font.family: AppTheme.fontFamily
                        font.pixelSize: SettingsStyle.bodyFontSize
                    }
                }
            }
            Column {
                id: controlColumn
                width: parent.width
                spacing: 10
            }
        }
    }
}
