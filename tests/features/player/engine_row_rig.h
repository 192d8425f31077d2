#pragma once

// What the real-engine tables share: the Xtream stand-in serving the short film (6 s,
// scripts/make-media.sh), the player over libmpv engines on a 64 KiB buffer with the real
// recovery, and a fake clock driven alongside real time.

#include "player_test_fixture.h"

#include "features/player/engine/playback_engine.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvanel {
class PlaybackRecovery;
}

namespace orvanel::testing {

QString shortMediaDir();

qint64 wholeMs(PlaybackMicros value);

// libmpv engines on a 64 KiB buffer (so that seeks and the end of the data reach the server),
// without picture or sound; `made` sees each engine as it is made.
PlaybackEngineFactory mpvRowFactory(std::function<void(PlaybackEngine *)> made);

struct EngineRowRig {
    FakeClock clock; // outlives the scope: the player's and recovery's timers run on it
    ScopedLocalStorage scoped;
    XtreamStandIn xtream;
    PlayerNotifier *player = nullptr;
    PlaybackRecovery *recovery = nullptr;
    // The recovery's notices that it gave up.
    int notices = 0;

    // Opens the profile and signs it in to the stand-in serving the short film.
    bool serve();
    // Bytes of the short film's copy in `ext`.
    qint64 copySize(const QString &ext) const;
    void makePlayer(PlaybackEngineFactory factory);
    // The real recovery over the player, its notices counted.
    void installRecovery();
    // Opens episode `episode` of the series "Coast" at `resumeMs`.
    void openEpisode(qint64 series, qint64 episode, const QString &ext, qint64 resumeMs);

    PlaybackEngine *engine() const;
    PlaybackMicros position() const;
    // Stopped at the end the engine told.
    bool ended() const;
    std::optional<QVariantMap> historyEntry(qint64 id) const;

    // The player's clock keeps pace with real time while playback moves, and runs ahead while it
    // is stopped, so that the watchdog's ticks and the cooldowns pass without waiting for them.
    // `eachTurn` runs after each wait, before the clock moves.
    bool driveUntil(const std::function<bool()> &done, int realMs, const std::function<void()> &eachTurn = {});

    // "position … ms of …, playing …, ended …, short …" of the current engine.
    QString engineState() const;
    // The requests for episodes, each as its method and range.
    QStringList seriesRequests() const;
};

} // namespace orvanel::testing
