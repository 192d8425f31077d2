#include "player_chrome_layout.h"

namespace orvanel {

bool _useCompactPlayerChrome(double width, double height)
{
    return width < kPlayerCompactWidth || height < kPlayerCompactHeight;
}

double _playerHorizontalInset(double width, double height)
{
    if (!_useCompactPlayerChrome(width, height))
        return 24;
    return width >= 380 ? 14 : 10;
}

double _playerTransportMaxWidth()
{
    return 900;
}

double _playerBottomInset(double bottomSafeInset)
{
    return bottomSafeInset > 0 ? bottomSafeInset + 8 : 10;
}

namespace {

constexpr double kAboveBarGap = 16;
// The bars' own heights: 76 for the full bar, a 56 pill 10 above the edge when compact.
constexpr double kFullBar = 76;
constexpr double kCompactBar = 56 + 10;

} // namespace

double _playerSubtitleBottomMargin(double width, double height, bool controlsVisible)
{
    constexpr double kEdgeGap = 24;
    if (!controlsVisible)
        return kEdgeGap;
    return (_useCompactPlayerChrome(width, height) ? kCompactBar : kFullBar) + kAboveBarGap;
}

double _nextUpCardBottomMargin(double width, double height, bool controlsVisible)
{
    // The compact card sits centred, high enough above the compact bar already.
    if (_useCompactPlayerChrome(width, height))
        return 96;
    return controlsVisible ? kFullBar + kAboveBarGap : 28;
}

} // namespace orvanel
