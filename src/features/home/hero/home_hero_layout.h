#pragma once

// The carousel's and the slide's sizes, worked out from the window and the space the row gets
// (QML only places and animates): the showcase metrics, the 0.42 scroll alignment, the slide's
// compact rule and copy width, the artwork's decode width, the buttons and the rating badge.

#include "features/home/hero/home_hero_item.h"

#include <QMarginsF>
#include <QString>

namespace orvanel {

// The larger of 320 and the window width less both side paddings.
double _homeHeroMaxWidth(double windowWidth);
// 16 from 720 wide, else 14.
double _homeHeroCardRadius(double windowWidth);
// `value` clamped to [min(minimum, maximum), maximum].
double _boundedActiveHeight(double value, double minimum, double maximum);

struct HeroShowcaseMetrics {
    double activeWidth = 0;
    double activeHeight = 0;
    double posterWidth = 0;
    double posterHeight = 0;
    double gap = 0;
    double listPadding = 0;

    // `rowWidth` W and the carousel height H; W of 900 or more (or not a number) is wide.
    static HeroShowcaseMetrics forConstraints(double rowWidth, double height);
};

inline constexpr double kHeroScrollAlignment = 0.42;

// The row offset that puts the active card `index` (of `count`) at the 0.42 alignment of a
// viewport `viewportWidth` wide, within the row's scroll range.
double _heroScrollOffsetFor(int index, int count, const HeroShowcaseMetrics &metrics, double viewportWidth);

// Left, top, right, bottom: 28, 26, 28, 28 from 720 wide, else 20, 20, 20, 22.
QMarginsF _heroContentPadding(double windowWidth);

struct HeroSlideLayout {
    bool compact = false;
    double copyWidth = 0;
    double titleSize = 31;
    double synopsisSize = 12.5;
    int synopsisLines = 3;
    double chipsGap = 12;
    double synopsisGap = 10;
    double actionsGap = 18;
    // Height available to the text block (the padded box's height).
    double maxHeight = 0;
};

// The slide's text block for a card `slideWidth` x `slideHeight` in a window `windowWidth` wide.
HeroSlideLayout _heroSlideLayout(double slideWidth, double slideHeight, double windowWidth);
// The compact text block's uniform scale: down to fit `maxHeight`, never up.
double _heroCopyScale(double contentHeight, double maxHeight);

// Decode width: `width` x the device pixel ratio when finite and positive, else the hero's
// maximum width x the ratio; rounded and clamped to 1..4096.
int _heroArtworkCacheWidth(double width, double devicePixelRatio, double windowWidth);

// "6.8" (one decimal), or empty for a rating of 0 or less.
QString _heroRatingLabel(double rating);

// The Watch and Details buttons' height: 42 from 720 wide, else 38.
double _heroActionHeight(double windowWidth);
// The details icon: 20 in a button at least 40 wide, else 18.
double _heroInfoIconSize(double buttonWidth);

// Same length and equal ids position by position.
bool _sameHeroItemIds(const QList<HomeHeroItem> &a, const QList<HomeHeroItem> &b);

// The artwork the palette is taken from: the poster, else the backdrop; may be empty.
QString _heroPaletteUrl(const HomeHeroItem &item);

} // namespace orvanel
