import QtQuick
import QtQuick.Window
import Orvanel.Shared
import Orvanel.Features.Home

// A hero artwork (backdrop or poster) covering its box, decoded at the size it is drawn; the
// movie placeholder while it loads, on an error and without an address.
AppPosterImage {
    id: artwork

    property string fallbackLabel
    property real windowWidth: 1280
    // The drawn width; 0 for an artwork that fills the hero.
    property real drawnWidth: 0

    cacheWidth: HomeHeroSizes.cacheWidth(drawnWidth, Screen.devicePixelRatio, windowWidth)
    fallback: AppArtworkFallback {
        icon: "movie"
        iconSize: 30
        label: artwork.fallbackLabel
        showLabel: true
    }
}
