#pragma once

// Repeated skips form one burst: each press moves a common target instead of the engine's
// lagging position. Each press also feeds the short-lived on-screen feedback (direction and
// accumulated amount) that the player screen draws.

#include "core/utils/clock.h"
#include "features/player/engine/playback_types.h"

#include <QObject>

#include <optional>

namespace orvanel {

class Scope;

// base + delta, never below zero, never beyond a known (positive) duration.
PlaybackMicros seekBurstTarget(PlaybackMicros base, PlaybackMicros duration, PlaybackMicros delta);

inline constexpr Millis kSeekBurstWindow {1500};
inline constexpr Millis kSeekFeedbackHideDelay {900};

struct SeekFeedback {
    PlaybackMicros amount {0}; // total of the consecutive skips in the current direction, positive
    bool forward = true;
    int count = 0; // skips since the feedback was last hidden, across direction changes

    bool operator==(const SeekFeedback &) const = default;
};

class SeekFeedbackNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(bool forward READ forward NOTIFY changed)
    Q_PROPERTY(int seconds READ seconds NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit SeekFeedbackNotifier(Clock &clock = Clock::system(), QObject *parent = nullptr);

    const std::optional<SeekFeedback> &state() const { return m_state; }
    bool visible() const { return m_state.has_value(); }
    bool forward() const { return m_state ? m_state->forward : true; }
    int seconds() const;
    int count() const { return m_state ? m_state->count : 0; }

    // One skip of `delta` (signed); a zero delta is ignored. Hides 900 ms after the last skip.
    void report(PlaybackMicros delta);
    void clear();

Q_SIGNALS:
    void changed();

private:
    void publish(std::optional<SeekFeedback> state);

    std::optional<SeekFeedback> m_state;
    ClockTimer m_hideTimer;
};

// The application's feedback, made on first read (system clock). The player makes it first, on
// its own clock, and reports every skip to it.
SeekFeedbackNotifier *seekFeedbackProvider(Scope &scope);
SeekFeedbackNotifier *seekFeedbackProvider(Scope &scope, Clock &clock);

} // namespace orvanel
