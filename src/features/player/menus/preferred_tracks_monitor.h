#pragma once

// Applies the open profile's remembered track languages (else its catalog languages) to a
// series episode once its engine reports tracks: once per open, and once more for each engine
// a recovery reopen puts in place, which starts again on the engine's own choice.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace orvanel {

class PlaybackEngine;
class PlayerNotifier;
struct PlaybackTracks;

class PreferredTracksMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void setPlayer(PlayerNotifier *player);
    void _attachPreferredTracksMonitor(PlaybackEngine *engine, const QString &routeType);
    void detach();
    bool applied() const { return m_applied; }

private:
    void watch(PlaybackEngine *engine);
    void tryApply(const PlaybackTracks &tracks);
    void followPlayerEngine();

    QPointer<PlayerNotifier> m_player;
    QPointer<PlaybackEngine> m_engine;
    QMetaObject::Connection m_subscription;
    bool m_attached = false;
    bool m_applied = false;
};

} // namespace orvanel
