#pragma once

// Keeps the display awake while the followed engine plays: asked for when it starts playing,
// given back on pause, at the end of the file, on an error, when it is disposed or destroyed,
// and when another engine (or none) is followed.

#include "features/player/engine/playback_engine.h"

#include <QMetaObject>
#include <QPointer>

namespace orvanel {

class DisplaySleepInhibitor;

class PlaybackWakeLock {
public:
    explicit PlaybackWakeLock(DisplaySleepInhibitor &inhibitor);
    ~PlaybackWakeLock();
    PlaybackWakeLock(const PlaybackWakeLock &) = delete;
    PlaybackWakeLock &operator=(const PlaybackWakeLock &) = delete;

    void follow(PlaybackEngine *engine);
    bool isHolding() const { return m_holding; }

private:
    void hold(bool on);
    void unfollow();

    DisplaySleepInhibitor &m_inhibitor;
    QPointer<PlaybackEngine> m_engine;
    QList<QMetaObject::Connection> m_connections;
    bool m_holding = false;
};

} // namespace orvanel
