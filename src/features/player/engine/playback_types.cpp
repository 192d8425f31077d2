#include "features/player/engine/playback_types.h"

#include <QRegularExpression>

namespace orvanel {

bool PlaybackTrack::titleLooksForced(const std::optional<QString> &title)
{
    if (!title || title->isEmpty())
        return false;
    static const QRegularExpression forcedTitlePattern(
        QStringLiteral("(?<![a-z\\x{e0}-\\x{ff}])forc(?:ed|\\x{e9}e?s?)(?![a-z\\x{e0}-\\x{ff}])"),
        QRegularExpression::CaseInsensitiveOption);
    return forcedTitlePattern.match(*title).hasMatch();
}

int playbackSubtitleFontSize(PlaybackSubtitleSize size)
{
    switch (size) {
    case PlaybackSubtitleSize::Small:
        return 26;
    case PlaybackSubtitleSize::Large:
        return 40;
    case PlaybackSubtitleSize::Medium:
        break;
    }
    return 32;
}

} // namespace orvanel
