import QtQuick
import Orvanel.Shared

// The poster of a downloaded file read from disk; the fallback (often the network poster)
// when there is no path or the file cannot be read or decoded.
Item {
    id: local

    property string path
    property int cacheWidth: 0
    property Component fallback: AppArtworkFallback { }

    readonly property bool usable: path.length > 0 && image.status !== Image.Error

    Loader {
        anchors.fill: parent
        active: !local.usable || image.status !== Image.Ready
        sourceComponent: local.fallback
    }

    Image {
        id: image
        anchors.fill: parent
        visible: status === Image.Ready
        source: local.path.length > 0 ? CardMetrics.localFileUrl(local.path) : ""
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: local.cacheWidth >= 1 ? local.cacheWidth : 0
        // Decoded at the box's shape, as the network poster is: a drawn (SVG) poster is then
        // drawn for the tile instead of cropped at both sides.
        sourceSize.height: local.cacheWidth >= 1 && local.width > 0 && local.height > 0
            ? Math.max(1, Math.round(local.cacheWidth * local.height / local.width)) : 0
        asynchronous: true
    }
}
