#pragma once

// What the player's controls read of one engine: playing, volume and HDR, starting from the
// engine's current values and following its signals. A new engine object drops the old
// subscriptions and starts again from the new engine's values.

#include "features/player/engine/playback_engine.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace orvanel {

class PlayerEngineWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlaybackEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // -1 without an engine.
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool hdr READ hdr NOTIFY hdrChanged)

public:
    using QObject::QObject;

    PlaybackEngine *engine() const { return m_engine; }
    void setEngine(PlaybackEngine *engine);
    bool playing() const { return m_playing; }
    double volume() const { return m_volume; }
    bool hdr() const { return m_hdr; }

Q_SIGNALS:
    void engineChanged();
    void playingChanged();
    void volumeChanged();
    void hdrChanged();

private:
    void setPlaying(bool playing);
    void setVolume(double volume);
    void setHdr(bool hdr);
    void attach(PlaybackEngine *engine);
    void disconnectEngine();

    QPointer<PlaybackEngine> m_engine;
    std::array<QMetaObject::Connection, 4> m_connections;
    bool m_playing = false;
    double m_volume = -1;
    bool m_hdr = false;
};

} // namespace orvanel
