import QtQuick
import Orvanel.Shared

// A hairline between two rows of a card.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: AppTheme.monoOverlay(0.075)
}
