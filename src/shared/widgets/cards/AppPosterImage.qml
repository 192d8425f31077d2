import QtQuick
import Orvanel.Shared

// A network poster that fills its box (cover). Until a first frame arrives, and on an error,
// the fallback shows; a new address keeps the previous poster up until its own arrives.
Item {
    id: poster

    property string url
    // Decoded at this width in pixels; 0 or below: no resizing.
    property int cacheWidth: 0
    property int fillMode: Image.PreserveAspectCrop
    // Called with the error text after a load failed.
    property var errorAction: null
    property Component fallback: AppArtworkFallback { }

    property bool loaded: false
    // The box's height at the decode width's scale, so that the fill mode decodes the image
    // at the drawn size (an SVG is drawn for the box, a bitmap scaled down to cover it).
    readonly property int cacheHeight: cacheWidth >= 1 && width > 0 && height > 0
        ? Math.max(1, Math.round(cacheWidth * height / width)) : 0
    readonly property bool failed: front.status === Image.Error
    readonly property bool showingImage: front.status === Image.Ready || (back.visible && back.status === Image.Ready)

    // The last address whose image was shown.
    property string shownUrl

    onUrlChanged: {
        if (!url || url.length === 0) {
            loaded = false
            shownUrl = ""
        }
    }

    Accessible.ignored: true

    Loader {
        anchors.fill: parent
        active: !poster.showingImage || poster.failed
        sourceComponent: poster.fallback
    }

    Image {
        id: back
        anchors.fill: parent
        visible: poster.loaded && front.status !== Image.Ready && !poster.failed && source != ""
        source: poster.shownUrl
        fillMode: poster.fillMode
        sourceSize.width: poster.cacheWidth >= 1 ? poster.cacheWidth : 0
        sourceSize.height: poster.cacheHeight
        asynchronous: true
        cache: true
    }

    Image {
        id: front
        anchors.fill: parent
        visible: status === Image.Ready
        source: poster.url
        fillMode: poster.fillMode
        sourceSize.width: poster.cacheWidth >= 1 ? poster.cacheWidth : 0
        sourceSize.height: poster.cacheHeight
        asynchronous: true
        cache: true
        onStatusChanged: {
            if (status === Image.Ready) {
                poster.shownUrl = poster.url
                // The tile may be gone (or parked for reuse) by the time this runs.
                Qt.callLater(function() { if (poster && poster.url.length > 0) poster.loaded = true })
            } else if (status === Image.Error && typeof poster.errorAction === "function") {
                const error = "Image failed to load"
                Qt.callLater(function() { if (poster && typeof poster.errorAction === "function") poster.errorAction(error) })
            }
        }
    }
}
