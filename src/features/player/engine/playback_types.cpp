#include "features/player/engine/playback_types.h"

#include "core/utils/ecma_regex.h"

#include <QRegularExpression>

namespace orvanel {

bool PlaybackTrack::titleLooksForced(const std::optional<QString> &title)
{
    if (!title || title->isEmpty())
        return false;
    // "(?<![a-zà-ÿ])forc(?:ed|ée?s?)(?![a-zà-ÿ])" with ECMAScript's case-insensitive flag,
    // written out case by case: that flag folds à-ÿ onto À-Þ and Ÿ, and never lets a
    // non-ASCII letter match an ASCII one.
    static const QRegularExpression forcedTitlePattern
        = ecmaRegex(QString::fromUtf8("(?<![a-zA-Z\u00e0-\u00ff\u00c0-\u00d6\u00d8-\u00de\u0178])"
                                      "[fF][oO][rR][cC](?:[eE][dD]|[\u00e9\u00c9][eE]?[sS]?)"
                                      "(?![a-zA-Z\u00e0-\u00ff\u00c0-\u00d6\u00d8-\u00de\u0178])"));
    return forcedTitlePattern.match(*title).hasMatch();
}

int playbackSubtitleFontSize(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::small:
        return 26;
    case SubtitleSize::large:
        return 40;
    case SubtitleSize::medium:
        break;
    }
    return 32;
}

} // namespace orvanel
