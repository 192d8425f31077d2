/*
 * Turns window and pane constraints into the sizes of the series detail pane, by plain arithmetic
 * with no state kept. The window's shorter side picks sheet or dialog, the sheet's box has its own
 * rule, and forViewport fills one set of sizes in dependency order: height, then banner, overlap
 * and header top. The QML singleton mostly forwards to the free functions, so QML and C++ get the
 * same numbers.
 */
#include "series_detail_metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanel {

namespace {

// Lower bound first, like a clamp that never throws when the bounds cross.
double _clamp(double x, double lo, double hi)
{
    // When the bounds cross, the upper one wins: 0.85 x a 1000 wide window in a 300 wide pane
    // gives 850, then 300, not the 320 minimum.
    return std::min(std::max(x, lo), hi);
}

} // namespace

SeriesDetailMetrics SeriesDetailMetrics::forViewport(
    bool bottomSheet, double maxWidth, double maxHeight, double windowWidth, double windowHeight)
{
    SeriesDetailMetrics m;
    // An infinite or NaN constraint would carry into the sizes computed from it, so the window
    // stands in.
    const double maxW = std::isfinite(maxWidth) ? maxWidth : windowWidth;
    const double maxH = std::isfinite(maxHeight) ? maxHeight : 0.88 * windowHeight;
    m.compact = bottomSheet;
    m.seasonColumnWidth = 220;
    if (bottomSheet) {
        m.height = maxH;
        m.width = maxW;
        m.horizontalPadding = maxW >= 360 ? 20 : 16;
        // With maxW 400 the padding is 20, so (400 - 40 - 16) x 0.28 = 96.3, within 88..112.
        m.posterWidth = _clamp((maxW - 2 * m.horizontalPadding - 16) * 0.28, 88, 112);
        m.posterHeight = 1.46 * m.posterWidth;
        m.banner = _clamp(0.25 * m.height, 170, 240);
        m.overlap = _clamp(0.5 * m.banner, 84, 118);
        m.headerTop = m.banner - m.overlap;
        m.heroHeight = m.banner;
        m.titleSize = 22;
        m.actionHeight = 42;
        m.posterGap = 16;
        m.episodeAreaHeight = 260;
        m.synopsisMaxWidth = std::numeric_limits<double>::infinity();
    } else {
        m.height = 0.88 * windowHeight;
        m.width = _clamp(0.85 * windowWidth, 320, maxW);
        m.horizontalPadding = 32;
        m.posterWidth = 190;
        m.posterHeight = 274;
        m.banner = _clamp(0.42 * m.height, 280, 480);
        m.overlap = _clamp(0.4 * m.banner, 130, 220);
        m.headerTop = m.banner - m.overlap;
        // The hero holds the whole poster: a 1000 high window gives height 880, banner 369.6,
        // overlap 147.8 and header top 221.8, so the hero is 221.8 + 274 = 495.8.
        m.heroHeight = _clamp(m.headerTop + m.posterHeight, m.banner, m.height);
        m.titleSize = 30;
        m.actionHeight = 48;
        m.posterGap = 32;
        m.episodeAreaHeight = 360;
        m.synopsisMaxWidth = _clamp(0.76 * m.width, 280, 1000);
    }
    return m;
}

bool _useSeriesDetailBottomSheet(double windowWidth, double windowHeight)
{
    return std::min(windowWidth, windowHeight) < 700;
}

QSizeF _seriesDetailBottomSheetViewport(double windowWidth, double windowHeight, double topInset)
{
    const double available = windowHeight - (topInset + 18);
    // A window 800 high with a 62 inset leaves 720, so 0.92 x 800 = 736 is cut to 720.
    return {windowWidth, _clamp(0.92 * windowHeight, 0.78 * available, available)};
}

SeriesDetailMetrics SeriesDetailLayout::metrics(
    bool bottomSheet, double maxWidth, double maxHeight, double windowWidth, double windowHeight)
{
    return SeriesDetailMetrics::forViewport(bottomSheet, maxWidth, maxHeight, windowWidth, windowHeight);
}

bool SeriesDetailLayout::useBottomSheet(double windowWidth, double windowHeight)
{
    return _useSeriesDetailBottomSheet(windowWidth, windowHeight);
}

QSizeF SeriesDetailLayout::bottomSheetViewport(double windowWidth, double windowHeight, double topInset)
{
    return _seriesDetailBottomSheetViewport(windowWidth, windowHeight, topInset);
}

double SeriesDetailLayout::chipMaxWidth(double windowWidth, double givenWidth)
{
    // Zero, negative, infinite and NaN all count as no width given.
    if (givenWidth > 0 && std::isfinite(givenWidth))
        return givenWidth;
    return _clamp(0.48 * windowWidth, 96, 220);
}

double SeriesDetailLayout::compactGenreChipWidth(double windowWidth)
{
    return _clamp(0.32 * windowWidth, 96, 150);
}

} // namespace orvanel
