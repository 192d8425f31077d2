import QtQuick

// Shown for a season without episodes.
Item {
    implicitHeight: 100
    height: 100
    Text {
        anchors.centerIn: parent
        text: qsTr("No episodes available")
        color: "#8A8A8A"
        font.pixelSize: 13
    }
}
