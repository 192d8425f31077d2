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

} // namespace orvanel
