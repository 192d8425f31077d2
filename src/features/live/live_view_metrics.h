#pragma once

// Geometry and texts of the live channel views that do not depend on a window: the logo
// grid's tile height, the guide row's width rules, the player location of a channel and its
// card-menu target, and the labels of the view modes.

#include "core/models/stream_item.h"

#include <QString>
#include <QVariantMap>

namespace orvanel {

// The top inset of every catalog view under its sticky header.
inline constexpr double kLiveTopInset = 194;

struct LiveGridMetrics {
    double outerMargin = 28;
    double spacing = 14;
    int columns = 6;
    double tileHeight = 100;

    // Desktop: 6 columns and 6 rows per screen; tiles between 100 and 320 high.
    static LiveGridMetrics forLayout(double availableHeight, double topInset = kLiveTopInset, double bottomInset = 0);
};

// Inside width of a guide row from which the wide layout and the favourite button show.
inline constexpr double kLiveGuideWideWidth = 760;
inline constexpr double kLiveGuideFavoriteWidth = 620;
// Width of the programme blocks from which "Now" and "Next" stand side by side.
inline constexpr double kLiveBlocksSideBySideWidth = 380;

bool liveGuideRowIsWide(double innerWidth);
bool liveGuideRowShowsFavorite(double innerWidth);
bool liveBlocksSideBySide(double width, int blockCount);

// "/player/live/<id>?title=<name>[&poster=<icon>]", the values encoded as URI components.
QString liveChannelLocation(std::int64_t streamId, const QString &name, const QString &icon);
// What the card menu acts on for a channel.
QVariantMap liveChannelMenuTarget(std::int64_t streamId, const QString &name, const QString &icon);

// "logos" or "guide": "Logos" in every language, "Guide TV" in French, "Guide" otherwise.
QString liveModeLabel(const QString &mode, const QString &languageCode);

} // namespace orvanel
