import QtQuick
import QtQuick.Window
import Orvanel.Shared
import Orvanel.Features.Home

// The top of the home view: "Don't miss" once its titles and first backdrops are ready, the
// loading frame until then (an empty one when TMDB failed), or only the 90 px top padding when
// the catalog has no movie.
Item {
    id: hero

    property HomeServices services
    readonly property real windowWidth: Window.width > 0 ? Window.width : Math.max(width, 320)
    readonly property real windowHeight: Window.height > 0 ? Window.height : 1080
    readonly property real bannerHeight: HomeHeroSizes.bannerHeight(windowHeight)
    readonly property real sidePadding: HomeHeroSizes.horizontalPadding(windowWidth)
    readonly property alias banner: banner

    objectName: "homeHero"
    implicitHeight: banner.state === "none" ? 90 : 90 + body.height
    height: implicitHeight

    HomeHeroBanner {
        id: banner
        objectName: "homeHeroBanner"
        services: hero.services
        context: hero
    }

    Loader {
        id: body
        y: 90
        x: (hero.width - width) / 2
        width: Math.max(0, Math.min(HomeHeroSizes.maxWidth(hero.windowWidth), hero.width - 2 * hero.sidePadding))
        active: banner.state !== "none"
        sourceComponent: banner.state === "hero" && banner.ready ? carousel : frame
    }

    Component {
        id: frame
        HeroLoadingFrame {
            cardHeight: hero.bannerHeight
            showSpinner: banner.state !== "frame"
            windowWidth: hero.windowWidth
        }
    }
    Component {
        id: carousel
        HeroCarousel {
            services: hero.services
            items: banner.items
            heroHeight: hero.bannerHeight
            windowWidth: hero.windowWidth
            onPlay: (index) => banner.play(index)
            onDetails: (index) => banner.details(index)
        }
    }
}
