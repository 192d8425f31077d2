import QtQuick

// One symbol of the Material icon font, by its ligature name ("refresh", "cloud_off", ...).
Text {
    property string name
    property real size: 20

    text: name
    font.family: "Material Icons"
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    Accessible.ignored: true
}
