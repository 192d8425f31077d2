/*
 * Forwards QML calls to the hero's layout functions and holds no values of its own. Most methods
 * pass their arguments straight through; slideLayout merges two results into one map, and
 * cacheWidth translates QML's way of saying that no width is set.
 */
#include "home_hero_sizes.h"

#include "home_hero_layout.h"

#include <limits>

namespace orvanel {

double HomeHeroSizes::bannerHeight(double windowHeight) const
{
    return homeHeroBannerHeight(windowHeight);
}

double HomeHeroSizes::horizontalPadding(double windowWidth) const
{
    return _homeHeroHorizontalPadding(windowWidth);
}

double HomeHeroSizes::maxWidth(double windowWidth) const
{
    return _homeHeroMaxWidth(windowWidth);
}

double HomeHeroSizes::cardRadius(double windowWidth) const
{
    return _homeHeroCardRadius(windowWidth);
}

// The layout and the padding are computed from the same window width, so the margins QML applies
// are those already subtracted from copyWidth's base and maxHeight. The map is a snapshot without
// change signals.
QVariantMap HomeHeroSizes::slideLayout(double slideWidth, double slideHeight, double windowWidth) const
{
    const HeroSlideLayout layout = _heroSlideLayout(slideWidth, slideHeight, windowWidth);
    const QMarginsF padding = _heroContentPadding(windowWidth);
    // QML looks these values up by key, so renaming one here makes its readers get undefined
    // rather than a build error.
    return QVariantMap {{QStringLiteral("compact"), layout.compact}, {QStringLiteral("copyWidth"), layout.copyWidth},
        {QStringLiteral("titleSize"), layout.titleSize}, {QStringLiteral("synopsisSize"), layout.synopsisSize},
        {QStringLiteral("synopsisLines"), layout.synopsisLines}, {QStringLiteral("chipsGap"), layout.chipsGap},
        {QStringLiteral("synopsisGap"), layout.synopsisGap}, {QStringLiteral("actionsGap"), layout.actionsGap},
        {QStringLiteral("maxHeight"), layout.maxHeight}, {QStringLiteral("left"), padding.left()},
        {QStringLiteral("top"), padding.top()}, {QStringLiteral("right"), padding.right()},
        {QStringLiteral("bottom"), padding.bottom()}};
}

double HomeHeroSizes::copyScale(double contentHeight, double maxHeight) const
{
    return _heroCopyScale(contentHeight, maxHeight);
}

int HomeHeroSizes::cacheWidth(double width, double devicePixelRatio, double windowWidth) const
{
    // Infinity makes the layout function fall back to the hero's maximum width. NaN takes this
    // path as well, because it is not greater than 0.
    return _heroArtworkCacheWidth(
        width > 0 ? width : std::numeric_limits<double>::infinity(), devicePixelRatio, windowWidth);
}

double HomeHeroSizes::actionHeight(double windowWidth) const
{
    return _heroActionHeight(windowWidth);
}

double HomeHeroSizes::infoIconSize(double buttonWidth) const
{
    return _heroInfoIconSize(buttonWidth);
}

} // namespace orvanel
