import QtQuick
import QtQuick.Layouts

// The series synopsis, with "Synopsis" above it in the body (the same word in every language).
ColumnLayout {
    id: section

    property string text
    property bool showTitle: true
    // 0: the whole text.
    property int maxLines: 0

    spacing: 0

    SeriesSectionTitle {
        visible: section.showTitle
        text: "Synopsis"
    }
    Item { visible: section.showTitle; Layout.preferredHeight: 8 }
    Text {
        objectName: "seriesSynopsisText"
        Layout.fillWidth: true
        text: section.text
        color: Qt.rgba(1, 1, 1, 0.72)
        font.pixelSize: 13
        lineHeight: 1.7
        wrapMode: Text.Wrap
        maximumLineCount: section.maxLines > 0 ? section.maxLines : 100000
        elide: section.maxLines > 0 ? Text.ElideRight : Text.ElideNone
    }
    Item { Layout.preferredHeight: 20 }
}
