/*
 * Mirrors one playback engine's playing, volume and HDR values into properties that signal only on
 * a real change. setEngine filters out a repeat of the same engine, attach seeds the three values
 * and subscribes, and the setters take over from there.
 */
#include "player_engine_watch.h"

namespace orvanel {

void PlayerEngineWatch::disconnectEngine()
{
    for (QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
}

void PlayerEngineWatch::setEngine(PlaybackEngine *engine)
{
    if (engine == m_engine)
        return;
    attach(engine);
}

// The destroyed handler calls this directly because setEngine(nullptr) would compare null with the
// already cleared pointer and return, leaving the dead engine's values in place. Old connections
// go first, so a replaced engine can no longer write here.
void PlayerEngineWatch::attach(PlaybackEngine *engine)
{
    disconnectEngine();
    m_engine = engine;
    // A disposed engine is still followed, but its values are not read.
    const bool live = engine && !engine->isDisposed();
    setPlaying(live && engine->playing());
    setVolume(live ? engine->volume() : -1);
    setHdr(live && engine->hdrInfo().isHdr);
    if (engine) {
        m_connections = {
            connect(engine, &PlaybackEngine::playingChanged, this, &PlayerEngineWatch::setPlaying),
            connect(engine, &PlaybackEngine::volumeChanged, this, &PlayerEngineWatch::setVolume),
            connect(engine, &PlaybackEngine::hdrInfoChanged, this,
                [this](const PlaybackHdrInfo &info) { setHdr(info.isHdr); }),
            // The QPointer is already cleared when this runs.
            connect(engine, &QObject::destroyed, this, [this] { attach(nullptr); }),
        };
    }
    Q_EMIT engineChanged();
}

void PlayerEngineWatch::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

void PlayerEngineWatch::setVolume(double volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    Q_EMIT volumeChanged();
}

void PlayerEngineWatch::setHdr(bool hdr)
{
    if (hdr == m_hdr)
        return;
    m_hdr = hdr;
    Q_EMIT hdrChanged();
}

} // namespace orvanel
