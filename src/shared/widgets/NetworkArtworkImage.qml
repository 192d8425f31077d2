import QtQuick
import Orvanel.Shared

// A network picture that does not wait behind slow answers for artwork it could show: when its
// address arrives for another view while it still loads (or after it failed), it asks once more,
// and the artwork network serves that address from its cache. Set `address`, not `source`.
Image {
    id: image

    property url address
    // The address already asked again for: an arrival of its own answer starts no loop.
    property string retriedAddress

    source: address
    asynchronous: true

    Connections {
        target: ArtworkArrivals
        enabled: image.status === Image.Loading || image.status === Image.Error
        function onArrived(url) {
            const wanted = image.address.toString()
            if (url !== wanted || image.retriedAddress === wanted)
                return
            // Its own answer is in whole: the picture is on its way already.
            if (image.status === Image.Loading && image.progress >= 1)
                return
            image.retriedAddress = wanted
            image.source = ""
            image.source = Qt.binding(function() { return image.address })
        }
    }
}
