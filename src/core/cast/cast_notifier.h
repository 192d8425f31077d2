#pragma once

// The one shared casting state: discovery of receivers, the current cast session and what the
// screens read of it. Operations never throw; every outcome lands in the state.

#include "core/cast/cast_device.h"
#include "core/utils/clock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CastSession;
class Scope;

struct CastStateChanges;

struct CastState {
    bool discovering = false;
    // Receivers of the last successful discovery, sorted by name.
    QList<CastDevice> devices;
    // The receiver of the current or last cast.
    std::optional<CastDevice> connectedDevice;
    bool connecting = false;
    bool casting = false;
    bool castPlaying = false;
    std::optional<QString> error;
    QStringList diagnostics;
    bool resumeLocalPlayback = false;
    // Never updated while a cast runs: the receiver's progress is not followed.
    Millis castPosition {0};
    std::optional<Millis> castDuration;

    // Absent values keep the current ones, except `error`, which every copy replaces.
    CastState copyWith(const CastStateChanges &changes) const;
    bool isActive() const { return casting || connectedDevice.has_value(); }

    bool operator==(const CastState &) const = default;
};

struct CastStateChanges {
    std::optional<bool> discovering {};
    std::optional<QList<CastDevice>> devices {};
    std::optional<CastDevice> connectedDevice {};
    std::optional<bool> connecting {};
    std::optional<bool> casting {};
    std::optional<bool> castPlaying {};
    std::optional<QString> error {};
    std::optional<QStringList> diagnostics {};
    std::optional<bool> resumeLocalPlayback {};
    std::optional<Millis> castPosition {};
    std::optional<Millis> castDuration {};
    // Sets `connectedDevice` to none whatever device is given.
    bool clearDevice = false;
};

class CastNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool discovering READ discovering NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool casting READ casting NOTIFY changed)
    Q_PROPERTY(bool castPlaying READ castPlaying NOTIFY changed)
    Q_PROPERTY(bool active READ isActive NOTIFY changed)
    Q_PROPERTY(QString connectedDeviceName READ connectedDeviceName NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)

public:
    // How the notifier reaches the network; tests pass fakes and loopback receivers.
    struct Services {
        // Runs one discovery; throws on failure (its text becomes `error`).
        std::function<QCoro::Task<QList<CastDevice>>()> discoverDevices;
        // A fresh, unconnected session.
        std::function<std::unique_ptr<CastSession>()> makeSession;
        // The skip step of the player (10, 30 or 60 s).
        std::function<std::chrono::seconds()> skipStep;
    };

    explicit CastNotifier(Services services, QObject *parent = nullptr);
    ~CastNotifier() override;

    const CastState &state() const { return m_state; }
    bool isActive() const { return m_state.isActive(); }
    // A recast runs: the player must not disconnect in the middle of it.
    bool recastInProgress() const { return m_recasts > 0; }

    QCoro::Task<> discover();
    // Every load starts at the beginning of the media.
    QCoro::Task<> connectAndCast(CastDevice device, QString url, QString title, std::optional<QString> poster);
    QCoro::Task<> connectAndCastManual(
        QString host, int port, QString url, QString title, std::optional<QString> poster);
    // Casts another source of the same title to the connected receiver; nothing without one.
    QCoro::Task<> recast(Millis position, std::optional<QString> poster, QString url, QString title);
    // Stops the media; the device stays connected and local playback should resume.
    QCoro::Task<> stopCasting();
    QCoro::Task<> disconnect();
    // The application is going: the receiver connection closes at once, operations still
    // running change nothing any more, and no one is told of any later change.
    void shutdown();
    bool isShutDown() const { return !*m_alive; }

    // Seeking and pausing on the receiver are not passed on: they complete at once.
    QCoro::Task<> seekTo(Millis position);
    QCoro::Task<> seekBy(Millis offset);
    void togglePlayPause() { }
    void skipForward();
    void skipBackward();

    // The session of the current or last cast (its diagnostics log); never null.
    CastSession &session() const { return *m_session; }

    // QML reads.
    bool discovering() const { return m_state.discovering; }
    bool connecting() const { return m_state.connecting; }
    bool casting() const { return m_state.casting; }
    bool castPlaying() const { return m_state.castPlaying; }
    QString connectedDeviceName() const;
    QString errorText() const { return m_state.error.value_or(QString()); }

Q_SIGNALS:
    // Every state write; `previous` is the state before it.
    void stateChanged(const orvanel::CastState &previous);
    void changed();

private:
    void setState(CastState next);
    void update(const CastStateChanges &changes) { setState(m_state.copyWith(changes)); }
    void _stopProgressPolling() { }
    void closeSessionsNow();
    // Disconnects the session, listed among the closing ones meanwhile.
    QCoro::Task<> closeSession(std::shared_ptr<CastSession> session);

    Services m_services;
    std::shared_ptr<CastSession> m_session;
    // Sessions still closing: of superseded casts and of a disconnect.
    std::vector<std::weak_ptr<CastSession>> m_closingSessions;
    CastState m_state;
    int m_recasts = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The application's notifier: discovery over the `.env` targets, sessions on the system
// clock, the skip step of the settings. One lives for the whole run.
CastNotifier *castProvider(Scope &scope);
// Shuts the application's notifier down, when one was made; before the screens go.
void shutdownCasting(Scope &scope);

} // namespace orvanel
