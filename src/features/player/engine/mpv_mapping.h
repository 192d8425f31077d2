#pragma once

// How libmpv's property values become the engine's records. Pure functions over the values
// libmpv publishes (converted from mpv_node to QVariant), so each rule is tested without mpv.

#include "features/player/engine/playback_types.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace orvanel {

// Forced flags keyed by "sub:" and the subtitle track id, read from `track-list` as JSON text.
// Anything that is not a list of maps, or any parse error, gives an empty map.
using ForcedSubtitleFlags = QHash<QString, bool>;
ForcedSubtitleFlags forcedSubtitleFlagsFromJson(QByteArrayView json);

// The audio and subtitle lists of `track-list`, each behind the automatic and off entries.
PlaybackTracks playbackTracksFrom(const QVariantList &trackList, const ForcedSubtitleFlags &forced);
// The selected track of each kind; off when libmpv selected none of that kind.
PlaybackTrackSelection playbackSelectionFrom(const QVariantList &trackList, const ForcedSubtitleFlags &forced);

// Width and height from the `width`/`height` values, else `video-params` dw/dh, else w/h.
PlaybackVideoParams playbackVideoParamsFrom(
    std::optional<qint64> width, std::optional<qint64> height, const QVariantMap &videoParams);

PlaybackHdrInfo playbackHdrInfoFrom(const QVariantMap &videoParams);

// A time libmpv gives in seconds (`time-pos`, `duration`); 0 when no whole number of
// microseconds holds it.
PlaybackMicros playbackMicrosFromSeconds(double seconds);

// mpv's refusal of a seek it cannot make (a server without range requests, a target outside
// its cache), in either of its two lines: the engine answers it itself, it is no error.
bool isSeekRefusalMpvLogMessage(QStringView prefix, QStringView text);

// Log messages (level error) that the error stream carries: never a seek's refusal, whose
// words would reach the viewer as a failure.
bool isReportedMpvLogMessage(QStringView prefix, QStringView text);

// The demuxer options of one open. Only a downloaded file may read local files: a network
// source (and every playlist or segment it names) is held to network protocols.
QString mpvDemuxerLavfOptions(bool allowLocalFiles);

inline constexpr const char *kLiveStreamLavfOptions
    = "reconnect=1,reconnect_streamed=1,reconnect_on_network_error=1,reconnect_delay_max=5";
// On demand a dropped connection gets one immediate retry: a copy cut on the server would
// otherwise be asked again and again with growing pauses (up to 11 s a read) while the picture
// stands still, and recovery reopens or moves to another copy anyway.
inline constexpr const char *kOnDemandStreamLavfOptions = "reconnect_delay_max=0";

} // namespace orvanel
