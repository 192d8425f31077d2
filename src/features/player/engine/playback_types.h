#pragma once

// Value records the playback engine publishes. They carry no libmpv types, so the player
// notifier and its tests work against any engine.

#include "core/values/preference_enums.h"

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <optional>

namespace orvanel {

using PlaybackMicros = std::chrono::microseconds;

struct PlaybackTrack {
    QString id; // libmpv track id; "no" is off, "auto" the automatic choice
    std::optional<QString> title;
    std::optional<QString> language;
    bool forced = false;

    bool isNone() const { return id == QLatin1String("no"); }
    bool isAuto() const { return id == QLatin1String("auto"); }

    static PlaybackTrack automatic() { return PlaybackTrack {QStringLiteral("auto"), {}, {}, false}; }
    static PlaybackTrack off() { return PlaybackTrack {QStringLiteral("no"), {}, {}, false}; }

    // A title that marks a forced track: forced, forcé, forcée, forcés or forcées as a word
    // of its own, in any case.
    static bool titleLooksForced(const std::optional<QString> &title);

    friend bool operator==(const PlaybackTrack &, const PlaybackTrack &) = default;
};

struct PlaybackTracks {
    // Each list starts with the automatic and the off entries.
    QList<PlaybackTrack> audio = {PlaybackTrack::automatic(), PlaybackTrack::off()};
    QList<PlaybackTrack> subtitle = {PlaybackTrack::automatic(), PlaybackTrack::off()};

    friend bool operator==(const PlaybackTracks &, const PlaybackTracks &) = default;
};

struct PlaybackTrackSelection {
    PlaybackTrack audio = PlaybackTrack::automatic();
    PlaybackTrack subtitle = PlaybackTrack::automatic();

    friend bool operator==(const PlaybackTrackSelection &, const PlaybackTrackSelection &) = default;
};

struct PlaybackVideoParams {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<double> aspect;

    // Width and height of 1 or more mean that video has arrived.
    bool hasVideo() const { return width.value_or(0) >= 1 && height.value_or(0) >= 1; }

    friend bool operator==(const PlaybackVideoParams &, const PlaybackVideoParams &) = default;
};

struct PlaybackHdrInfo {
    bool isHdr = false;

    friend bool operator==(const PlaybackHdrInfo &, const PlaybackHdrInfo &) = default;
};

inline size_t qHash(const PlaybackHdrInfo &info, size_t seed = 0) noexcept
{
    return ::qHash(info.isHdr, seed);
}

// Subtitle font size in logical pixels: 26, 32 or 40.
int playbackSubtitleFontSize(SubtitleSize size);

} // namespace orvanel

Q_DECLARE_METATYPE(orvanel::PlaybackTrack)
Q_DECLARE_METATYPE(orvanel::PlaybackTracks)
Q_DECLARE_METATYPE(orvanel::PlaybackTrackSelection)
Q_DECLARE_METATYPE(orvanel::PlaybackVideoParams)
Q_DECLARE_METATYPE(orvanel::PlaybackHdrInfo)
