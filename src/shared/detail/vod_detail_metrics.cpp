/*
 * Computes the movie detail's sizes from the window and the pane's constraints, using fixed
 * proportions held between a lower and an upper bound. forViewport works from the outside in: pane
 * size first, then banner and overlap, then the header position that follows from them. The
 * remaining functions choose the sheet form, size the sheet and forward the calls to QML.
 */
#include "vod_detail_metrics.h"

#include "detail_dialog_actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanel {

namespace {

bool _bounded(double v)
{
    return std::isfinite(v);
}

} // namespace

VodDetailMetrics VodDetailMetrics::forViewport(
    bool bottomSheet, double maxWidth, double maxHeight, double windowWidth, double windowHeight)
{
    VodDetailMetrics m;
    m.bottomSheet = bottomSheet;
    const double w = _bounded(maxWidth) ? maxWidth : windowWidth;
    if (bottomSheet) {
        m.height = _bounded(maxHeight) ? maxHeight : 0.88 * windowHeight;
        m.width = w;
        m.sideInset = w >= 360 ? 20 : 16;
        // The two insets and the 16 gap come off before the share is taken: w = 400 gives (400 -
        // 40 - 16) * 0.32 = 110.08.
        m.posterWidth = std::clamp((w - 2 * m.sideInset - 16) * 0.32, 92.0, 128.0);
        m.bannerBase = std::clamp(0.38 * m.height, 224.0, 330.0);
        m.overlap = std::clamp(0.34 * m.bannerBase, 82.0, 116.0);
        m.bannerHeight = m.bannerBase;
        m.titleSize = 22;
        m.actionHeight = 42;
        m.posterGap = 16;
        m.synopsisMaxWidth = std::numeric_limits<double>::infinity();
    } else {
        m.height = 0.88 * windowHeight;
        // The upper bound is raised to at least 320 because std::clamp needs its bounds in order;
        // a constraint below 320 therefore still gives a 320 wide pane.
        m.width = std::clamp(0.85 * windowWidth, 320.0, std::max(320.0, w));
        m.sideInset = 32;
        m.posterWidth = 190;
        m.bannerBase = std::clamp(0.48 * m.height, 300.0, 520.0);
        m.overlap = std::clamp(0.4 * m.bannerBase, 130.0, 220.0);
        m.titleSize = 30;
        m.actionHeight = 48;
        m.posterGap = 32;
        m.synopsisMaxWidth = std::clamp(0.76 * m.width, 280.0, 1000.0);
    }
    m.posterHeight = bottomSheet ? 1.46 * m.posterWidth : 274;
    m.headerTop = m.bannerBase - m.overlap;
    // In the dialog the banner reaches down to the poster's bottom edge, within the pane's height.
    // A 1000 high window gives a base of 422.4, a header top of 253.44 and a banner of 527.44.
    if (!bottomSheet)
        m.bannerHeight = std::clamp(m.headerTop + m.posterHeight, m.bannerBase, std::max(m.bannerBase, m.height));
    return m;
}

bool VodDetailDialogForm::useBottomSheet(double windowWidth, double windowHeight)
{
    return std::min(windowWidth, windowHeight) < 700;
}

QSizeF VodDetailDialogForm::bottomSheetViewport(double windowWidth, double windowHeight, double topInset)
{
    const double available = windowHeight - (topInset + 18);
    // The inner min keeps the lower bound from passing the upper one when the available height is
    // negative. For a window 800 high with a top inset of 60, 722 is available, so the wanted 736
    // is cut to 722.
    const double height = std::clamp(0.92 * windowHeight, std::min(0.78 * available, available), available);
    return {windowWidth, height};
}

VodDetailMetrics VodDetailLayout::metrics(
    bool bottomSheet, double maxWidth, double maxHeight, double windowWidth, double windowHeight)
{
    return VodDetailMetrics::forViewport(bottomSheet, maxWidth, maxHeight, windowWidth, windowHeight);
}

bool VodDetailLayout::useBottomSheet(double windowWidth, double windowHeight)
{
    return VodDetailDialogForm::useBottomSheet(windowWidth, windowHeight);
}

QSizeF VodDetailLayout::bottomSheetViewport(double windowWidth, double windowHeight, double topInset)
{
    return VodDetailDialogForm::bottomSheetViewport(windowWidth, windowHeight, topInset);
}

int VodDetailLayout::previewBackgroundDecodeWidth(double pageWidth, double devicePixelRatio)
{
    return DetailNavigationPreview::backgroundDecodeWidth(pageWidth, devicePixelRatio);
}

int VodDetailLayout::previewPosterDecodeWidth(double devicePixelRatio)
{
    return DetailNavigationPreview::posterDecodeWidth(devicePixelRatio);
}

bool VodDetailLayout::compactActions(double availableWidth)
{
    // An unbounded or NaN width counts as roomy.
    return std::isfinite(availableWidth) && availableWidth < 280;
}

} // namespace orvanel
