#pragma once

// The tracks menu of the player: whether its button acts, and the two tabs of its sheet
// (audio, subtitles), which follow the engine's lists while open. A pick selects the track
// and remembers its language as the open profile's choice.

#include "features/player/engine/playback_engine.h"
#include "features/player/player_screen_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class PlayerTracksMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::PlaybackEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY tracksChanged)
    // 0: Audio, 1: Subtitles.
    Q_PROPERTY(int initialTab READ initialTab NOTIFY tracksChanged)
    // {label, selected, autofocus}; empty when the tab shows its message.
    Q_PROPERTY(QVariantList audioRows READ audioRows NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleRows READ subtitleRows NOTIFY tracksChanged)

public:
    explicit PlayerTracksMenu(QObject *parent = nullptr);

    PlayerScreenServices *services() const { return m_services; }
    void setServices(PlayerScreenServices *services);
    PlaybackEngine *engine() const { return m_engine; }
    void setEngine(PlaybackEngine *engine);

    bool buttonEnabled() const;
    int initialTab() const;
    QVariantList audioRows() const;
    QVariantList subtitleRows() const;

    // Row indexes as listed; the first subtitle row is "Disabled".
    Q_INVOKABLE void pickAudio(int row);
    Q_INVOKABLE void pickSubtitle(int row);
    Q_INVOKABLE static double sheetHeight(double windowWidth, double windowHeight);

Q_SIGNALS:
    void servicesChanged();
    void engineChanged();
    void tracksChanged();

private:
    QList<PlaybackTrack> audioCandidates() const;
    PlaybackTracks tracks() const;
    PlaybackTrackSelection selection() const;

    QPointer<PlayerScreenServices> m_services;
    QPointer<PlaybackEngine> m_engine;
};

} // namespace orvanel
