#pragma once

// Whether the active playlist's provider answers: one cheap request classified as online,
// slow (2 s or more) or unreachable, and a monitor that repeats it in the background — 4 s
// after a playlist becomes active, then every 600 s (every 60 s while unreachable), never
// while a player runs, at once after a playback failure (at most every 30 s) and 3 s after
// the application comes back.
//
// Probes of one playlist never overlap. A probe of the previous playlist that is still
// running neither publishes nor holds back the first probe of the new one.

#include "core/api/xtream_account_info.h"
#include "core/models/credential.h"
#include "core/utils/clock.h"

#include <QLoggingCategory>
#include <QObject>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AppForegroundGate;
class CredentialNotifier;
class Scope;

Q_DECLARE_LOGGING_CATEGORY(lcHealth)

enum class PlaylistHealthStatus { online, slow, unreachable };

struct PlaylistHealth {
    PlaylistHealthStatus status = PlaylistHealthStatus::unreachable;
    std::optional<qint64> latencyMs; // none when unreachable
    std::optional<XtreamAccountInfo> accountInfo; // Xtream probes only
    // Unreachable because the server answered with this error status (404: the link is wrong),
    // not because it could not be reached.
    std::optional<int> errorStatus;

    // The one unreachable result.
    static const PlaylistHealth &unreachable();
    bool operator==(const PlaylistHealth &) const = default;
};

struct PlaylistHealthReport {
    PlaylistHealth health;
    int noticeCount = 0;
    // The unreachable verdict is out of date and must not be shown.
    bool stale = false;

    bool isReachable() const { return health.status != PlaylistHealthStatus::unreachable; }
    bool operator==(const PlaylistHealthReport &) const = default;
};

// One probe, retried once 5 s later when unreachable. Never fails. `clock` measures the
// latency, runs the time-outs and the wait before the retry.
QCoro::Task<PlaylistHealth> probePlaylistHealth(Credential credential, Clock &clock = Clock::system());

class PlaylistHealthMonitor : public QObject {
    Q_OBJECT

public:
    using Probe = std::function<QCoro::Task<PlaylistHealth>(Credential)>;

    static constexpr Millis kFirstProbeDelay {4'000};
    static constexpr Millis kShortDelay {3'000};
    static constexpr Millis kPeriod {600'000};
    static constexpr Millis kUnreachablePeriod {60'000};
    static constexpr Millis kFailureProbeSpacing {30'000};

    // Watches `credential`; reads `gate` before each probe. `probe` defaults to
    // probePlaylistHealth on `clock`.
    PlaylistHealthMonitor(CredentialNotifier &credential, AppForegroundGate &gate, Clock &clock = Clock::system(),
        Probe probe = {}, QObject *parent = nullptr);
    ~PlaylistHealthMonitor() override;

    // None before the first verdict for the current playlist.
    const std::optional<PlaylistHealthReport> &state() const { return m_state; }

    void onAppResumed();
    void onPlaybackStarted();
    void onPlaybackEnded();
    void onPlaybackFailed();
    // The open playlist's catalog has just been downloaded, so its provider answers: an
    // unreachable verdict is out of date at once (a probe still under way is not published) and
    // a new probe follows shortly.
    void onPlaylistLoaded();

    // Tests: whether a probe is scheduled.
    bool hasScheduledProbe() const { return m_timer.has_value(); }

Q_SIGNALS:
    void changed();

private:
    void build();
    void _schedule(Millis delay);
    void cancelTimer();
    QCoro::Task<> _probe(int generation, bool ignorePlaybackGate = false);
    void _publish(const PlaylistHealth &health);
    void _markVerdictStale();
    Millis _delayUntilNextProbe() const;
    void setState(std::optional<PlaylistHealthReport> state);

    CredentialNotifier *m_credential;
    AppForegroundGate *m_gate;
    Clock *m_clock;
    Probe m_probe;

    std::optional<PlaylistHealthReport> m_state;
    std::optional<Clock::TimerId> m_timer;
    std::optional<int> m_probeInFlightGeneration;
    int m_activePlaybacks = 0;
    int m_generation = 0;
    int m_noticeCount = 0;
    // Successful catalog loads seen; a probe answers only for the count it started under.
    int m_loadCount = 0;
    std::optional<qint64> m_lastProbeAt; // monotonic ms
    std::optional<qint64> m_lastFailureProbeAt; // monotonic ms
};

inline const QString kPlaylistHealthMonitorKey = QStringLiteral("playlistHealthMonitorProvider");
// The application scope's monitor, on the credential provider and the process's gate.
PlaylistHealthMonitor *playlistHealthMonitorProvider(Scope &scope);
// The scope's monitor when one was made, else null; never makes one.
PlaylistHealthMonitor *findPlaylistHealthMonitor(Scope &scope);

} // namespace orvanel
