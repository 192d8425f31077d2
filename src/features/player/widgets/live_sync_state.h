#pragma once

// The "LIVE" pill of a live channel: red at the live edge; grey once playback falls behind it
// (5 s of buffering while playing, or a pause after playback); a tap on the grey pill asks the
// player to return to the edge. A new engine starts at the edge again.

#include "core/utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

class PlayerScreenModel;
class PlaybackEngine;

class LiveSyncState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool atLiveEdge READ atLiveEdge NOTIFY changed)
    Q_PROPERTY(bool resyncing READ resyncing NOTIFY changed)
    Q_PROPERTY(bool tappable READ tappable NOTIFY changed)

public:
    static constexpr Millis kBehindAfter {5000};
    using ResyncAction = std::function<QCoro::Task<bool>()>;

    explicit LiveSyncState(QObject *parent = nullptr);
    ~LiveSyncState() override;

    PlayerScreenModel *model() const { return m_model; }
    void setModel(PlayerScreenModel *model);
    // Tests replace the player's return to the live edge.
    void setResyncAction(ResyncAction action) { m_resync = std::move(action); }
    bool atLiveEdge() const { return m_atLiveEdge; }
    bool resyncing() const { return m_resyncing; }
    bool tappable() const { return !m_atLiveEdge && !m_resyncing; }

    Q_INVOKABLE void tap();

Q_SIGNALS:
    void modelChanged();
    void changed();

private:
    void attachEngine();
    void evaluate();
    void setBehind();
    QCoro::Task<> resync();

    QPointer<PlayerScreenModel> m_model;
    QPointer<PlaybackEngine> m_engine;
    QMetaObject::Connection m_playing;
    QMetaObject::Connection m_buffering;
    std::unique_ptr<ClockTimer> m_behindTimer;
    ResyncAction m_resync;
    bool m_atLiveEdge = true;
    bool m_hasPlayed = false;
    bool m_resyncing = false;
    int m_generation = 0;
};

} // namespace orvanel
