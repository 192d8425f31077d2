/*
 * Turns the signals of one followed engine into paired acquire and release calls on the display
 * sleep inhibitor. Every change goes through hold(), which ignores repeats, so two errors in a row
 * release once.
 */
#include "playback_wake_lock.h"

#include "features/player/engine/mpv_playback_engine.h"
#include "shared/platform/display_sleep_inhibitor.h"

namespace orvanel {

PlaybackWakeLock::PlaybackWakeLock(DisplaySleepInhibitor &inhibitor) : m_inhibitor(inhibitor) { }

PlaybackWakeLock::~PlaybackWakeLock()
{
    unfollow();
}

void PlaybackWakeLock::follow(PlaybackEngine *engine)
{
    // Null is let through on purpose, so that following nothing still drops the old connections
    // and the hold.
    if (engine == m_engine && engine)
        return;
    unfollow();
    m_engine = engine;
    if (!engine)
        return;
    m_connections.append(
        QObject::connect(engine, &PlaybackEngine::playingChanged, [this](bool playing) { hold(playing); }));
    // An error may end playback without a change of the playing flag; the next start asks again.
    m_connections.append(QObject::connect(engine, &PlaybackEngine::errorOccurred, [this] { hold(false); }));
    m_connections.append(QObject::connect(engine, &QObject::destroyed, [this] { unfollow(); }));
    if (auto *mpv = qobject_cast<MpvPlaybackEngine *>(engine))
        m_connections.append(QObject::connect(mpv, &MpvPlaybackEngine::handleReleased, [this] { unfollow(); }));
    // The engine may already be playing, in which case no signal would come to start the hold.
    hold(!engine->isDisposed() && engine->playing());
}

void PlaybackWakeLock::unfollow()
{
    // The lambdas capture `this` without a context object, so Qt would not remove them when the
    // lock is destroyed.
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    m_engine.clear();
    hold(false);
}

void PlaybackWakeLock::hold(bool on)
{
    if (on == m_holding)
        return;
    m_holding = on;
    if (on)
        m_inhibitor.acquire(this);
    else
        m_inhibitor.release(this);
}

} // namespace orvanel
