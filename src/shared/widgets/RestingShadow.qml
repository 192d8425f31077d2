import QtQuick

// The soft shadow an opaque card casts at rest, 3 px below its rounded shape: one shared
// pre-blurred image stretched over `shape` (a rect in the parent's coordinates). It draws as the
// cards' former drop-shadow layer did, without a layer of its own.
BorderImage {
    property rect shape

    // How far the blur reaches past the shape, and where the image stops changing.
    readonly property int _reach: 8
    readonly property int _border: 38

    x: shape.x - _reach
    y: shape.y - _reach + 3
    width: shape.width + 2 * _reach
    height: shape.height + 2 * _reach
    source: "qrc:/orvanel/assets/shadows/card_shadow.png"
    border { left: _border; top: _border; right: _border; bottom: _border }
}
