/*
 * Turns window, row and card measurements into the hero's sizes with functions that keep no state
 * between calls. The showcase metrics from a row's width and height feed the scroll offset, and
 * the content padding is taken off a card before its text block is laid out. Window widths switch
 * sizes at 720, while the showcase switches on the row's own width at 900.
 */
#include "home_hero_layout.h"

#include "core/utils/text.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

double _homeHeroMaxWidth(double windowWidth)
{
    return std::max(320.0, windowWidth - 2 * _homeHeroHorizontalPadding(windowWidth));
}

double _homeHeroCardRadius(double windowWidth)
{
    return windowWidth >= 720 ? 16 : 14;
}

double _boundedActiveHeight(double value, double minimum, double maximum)
{
    // std::clamp needs its lower bound at or below the upper one. With a minimum of 220 and a
    // maximum of 180, both bounds become 180 and so does the result.
    return std::clamp(value, std::min(minimum, maximum), maximum);
}

HeroShowcaseMetrics HeroShowcaseMetrics::forConstraints(double rowWidth, double height)
{
    HeroShowcaseMetrics m;
    // NaN compares false with 900, so it needs its own test to count as wide.
    const bool wide = std::isnan(rowWidth) || rowWidth >= 900;
    if (wide) {
        // The card follows the height until it would take more than 52% of the row: at height 300,
        // a row of 1000 gives min(672, 520) = 520, and a row of 1400 gives 672.
        m.activeWidth = std::isnan(rowWidth) ? 2.24 * height : std::min(2.24 * height, 0.52 * rowWidth);
        m.activeHeight = height;
        m.posterWidth = 0.67 * height;
        m.posterHeight = height;
        m.gap = 18;
    } else {
        m.activeWidth = rowWidth;
        m.activeHeight = _boundedActiveHeight(0.62 * rowWidth, 220, height);
        m.posterWidth = 147.84;
        m.posterHeight = 224;
        m.gap = 12;
    }
    return m;
}

double _heroScrollOffsetFor(int index, int count, const HeroShowcaseMetrics &metrics, double viewportWidth)
{
    if (count <= 0 || index < 0 || index >= count)
        return 0;
    // Cards before the active one all have the poster width, so the start is a plain multiple of
    // the step.
    const double start = index * (metrics.posterWidth + metrics.gap);
    const double content = (count - 1) * (metrics.posterWidth + metrics.gap) + metrics.activeWidth;
    // With posters of 201, a gap of 18, an active card of 520, a viewport of 1000 and 10 cards,
    // index 3 gives 657 - 201.6 = 455.4. Index 0 gives -201.6, clamped to 0, and index 9 gives
    // 1769.4, clamped to 2491 - 1000 = 1491.
    const double target = start - kHeroScrollAlignment * (viewportWidth - metrics.activeWidth);
    return std::clamp(target, 0.0, std::max(0.0, content - viewportWidth));
}

QMarginsF _heroContentPadding(double windowWidth)
{
    return windowWidth >= 720 ? QMarginsF(28, 26, 28, 28) : QMarginsF(20, 20, 20, 22);
}

HeroSlideLayout _heroSlideLayout(double slideWidth, double slideHeight, double windowWidth)
{
    const QMarginsF padding = _heroContentPadding(windowWidth);
    const double w = std::max(0.0, slideWidth - padding.left() - padding.right());
    const double h = std::max(0.0, slideHeight - padding.top() - padding.bottom());
    HeroSlideLayout out;
    // Measured inside the padding, and one short side is enough: a 560 x 300 card in a window of
    // 1000 leaves w = 504 and is compact.
    out.compact = w < 520 || h < 238;
    out.copyWidth = out.compact ? std::min(w * 0.82, 420.0) : std::min(w * 0.58, 520.0);
    out.titleSize = out.compact ? 23 : 31;
    out.synopsisSize = out.compact ? 11.5 : 12.5;
    out.synopsisLines = out.compact ? 2 : 3;
    out.chipsGap = out.compact ? 10 : 12;
    out.synopsisGap = out.compact ? 8 : 10;
    out.actionsGap = out.compact ? 14 : 18;
    out.maxHeight = h;
    return out;
}

double _heroCopyScale(double contentHeight, double maxHeight)
{
    // Also keeps a zero content height out of the division below.
    if (contentHeight <= 0 || contentHeight <= maxHeight)
        return 1.0;
    return std::max(0.0, maxHeight) / contentHeight;
}

int _heroArtworkCacheWidth(double width, double devicePixelRatio, double windowWidth)
{
    const double base = std::isfinite(width) && width > 0 ? width : _homeHeroMaxWidth(windowWidth);
    const double pixels = std::round(base * devicePixelRatio);
    // Catches a NaN or infinite ratio too, since converting such a value to int is undefined.
    if (!std::isfinite(pixels))
        return 4096;
    return static_cast<int>(std::clamp(pixels, 1.0, 4096.0));
}

QString _heroRatingLabel(double rating)
{
    // Written as a negation so that NaN also gives an empty label.
    if (!(rating > 0))
        return {};
    return QString::number(rating, 'f', 1);
}

double _heroActionHeight(double windowWidth)
{
    return windowWidth >= 720 ? 42 : 38;
}

double _heroInfoIconSize(double buttonWidth)
{
    return buttonWidth >= 40 ? 20 : 18;
}

bool _sameHeroItemIds(const QList<HomeHeroItem> &a, const QList<HomeHeroItem> &b)
{
    if (a.size() != b.size())
        return false;
    // A reordered list counts as different, while a change in any field other than the id goes
    // unnoticed.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).id != b.at(i).id)
            return false;
    }
    return true;
}

QString _heroPaletteUrl(const HomeHeroItem &item)
{
    // An address of blanks only counts as absent, and the one returned is trimmed.
    if (item.posterUrl && !trimUnicode(*item.posterUrl).isEmpty())
        return trimUnicode(*item.posterUrl);
    if (item.backdropUrl && !trimUnicode(*item.backdropUrl).isEmpty())
        return trimUnicode(*item.backdropUrl);
    return {};
}

} // namespace orvanel
