import QtQuick
import Orvanel.Shared

// The surface behind a catalog screen's sticky header: the backdrop blurred (sigma 22) and
// clipped to the header, a chrome fill and a hairline at the bottom. The backdrop is the page's
// own content, which is clear between its rows, so an opaque base keeps the rows scrolled under
// the header from showing through it (also with the effects off).
Item {
    id: surface

    property Item backdrop: null
    default property alias content: column.data

    implicitHeight: column.implicitHeight
    clip: true

    Rectangle {
        objectName: "stickyHeaderBase"
        anchors.fill: parent
        color: AppTheme.background
    }

    TvAwareBackdropBlur {
        anchors.fill: parent
        sigma: 22
        backdrop: surface.backdrop
    }

    Rectangle {
        anchors.fill: parent
        color: { AppTheme.light; return AppTheme.chromeSurface(0.66, 0.48) } // follows the flag
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: { AppTheme.light; return AppTheme.monoOverlay(0.08) }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
    }
}
