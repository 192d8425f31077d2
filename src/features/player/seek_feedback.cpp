/*
 * Clamps the target of a skip and keeps the running total the screen draws. A report builds a new
 * state from the last one and restarts the hide timer; clear and the timer's end both publish an
 * empty state, so the next report starts again from one.
 */
#include "features/player/seek_feedback.h"

#include "core/utils/provider.h"

#include <chrono>
#include <utility>

namespace orvanel {

PlaybackMicros seekBurstTarget(PlaybackMicros base, PlaybackMicros duration, PlaybackMicros delta)
{
    PlaybackMicros target = base + delta;
    if (target < PlaybackMicros::zero())
        return PlaybackMicros::zero();
    // A duration of zero or less sets no upper bound. With base 95 s, delta +10 s and duration 100
    // s the target 105 s becomes 100 s.
    if (duration > PlaybackMicros::zero() && target > duration)
        return duration;
    return target;
}

SeekFeedbackNotifier::SeekFeedbackNotifier(Clock &clock, QObject *parent) : QObject(parent), m_hideTimer(clock) { }

int SeekFeedbackNotifier::seconds() const
{
    // The cast cuts off fractions: 1.9 s reads as 1.
    return m_state ? static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(m_state->amount).count()) : 0;
}

void SeekFeedbackNotifier::report(PlaybackMicros delta)
{
    if (delta == PlaybackMicros::zero())
        return;
    const bool forward = delta > PlaybackMicros::zero();
    const PlaybackMicros size = forward ? delta : -delta;
    SeekFeedback next;
    next.forward = forward;
    // Skips of +10 s, +10 s and -10 s give the amounts 10, 20, 10 and the counts 1, 2, 3.
    next.amount = m_state && m_state->forward == forward ? m_state->amount + size : size;
    next.count = m_state ? m_state->count + 1 : 1;
    publish(next);
    m_hideTimer.start(kSeekFeedbackHideDelay, [this] { publish(std::nullopt); });
}

void SeekFeedbackNotifier::clear()
{
    m_hideTimer.stop();
    if (m_state)
        publish(std::nullopt);
}

void SeekFeedbackNotifier::publish(std::optional<SeekFeedback> state)
{
    m_state = std::move(state);
    Q_EMIT changed();
}

SeekFeedbackNotifier *seekFeedbackProvider(Scope &scope)
{
    return seekFeedbackProvider(scope, Clock::system());
}

SeekFeedbackNotifier *seekFeedbackProvider(Scope &scope, Clock &clock)
{
    return scope.get<SeekFeedbackNotifier>(QStringLiteral("seekFeedbackProvider"),
        [&clock](Scope &owner) { return new SeekFeedbackNotifier(clock, &owner); });
}

} // namespace orvanel
