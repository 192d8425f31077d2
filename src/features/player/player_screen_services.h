#pragma once

// What the player screen reads besides the router: the scope holding the player notifier and
// the series queue, the cast it follows, and the playlist health monitor it tells about
// playback. The application builds one; tests build theirs with fakes.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class PlaylistHealthMonitor;
class Scope;

// The cast as the player sees it.
struct PlayerCastState {
    bool connecting = false;
    bool casting = false; // a cast plays on a receiver
    bool castPlaying = false; // the receiver plays
    std::optional<QString> deviceName; // set while a device is connected
    std::optional<QString> error; // the last cast failure
    QStringList diagnostics; // the lines of the last attempt; may hold credentialed URLs
    bool resumeLocalPlayback = false; // the viewer stopped casting: local playback goes on
    qint64 castPositionMs = 0; // the receiver's position (not updated during a cast here)
    std::optional<qint64> castDurationMs;

    bool operator==(const PlayerCastState &) const = default;
};

// The cast the player follows. The casting feature plugs its notifier in here; until then
// the application's link never casts.
class PlayerCastLink : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual PlayerCastState castState() const = 0;
    // Casting, or a device connected.
    bool isActive() const
    {
        const PlayerCastState state = castState();
        return state.casting || state.deviceName.has_value();
    }
    // A source switch that casts again is under way: leaving must not disconnect it.
    virtual bool recastInProgress() const = 0;
    virtual QCoro::Task<> disconnectDevice() = 0;
    virtual void togglePlayPause() = 0;
    virtual void skipForward() = 0;
    virtual void skipBackward() = 0;

Q_SIGNALS:
    void castStateChanged();
};

// The application's link while nothing casts.
class NoPlayerCastLink final : public PlayerCastLink {
public:
    using PlayerCastLink::PlayerCastLink;
    PlayerCastState castState() const override { return {}; }
    bool recastInProgress() const override { return false; }
    QCoro::Task<> disconnectDevice() override;
    void togglePlayPause() override { }
    void skipForward() override { }
    void skipBackward() override { }
};

// How the screen counts its playback for the playlist health monitor.
class PlaybackHealthReporter {
public:
    virtual ~PlaybackHealthReporter() = default;
    virtual void onPlaybackStarted() = 0;
    virtual void onPlaybackEnded() = 0;
    virtual void onPlaybackFailed() = 0;
};

// The application's reporter: the scope's health monitor, read at each call.
class MonitorPlaybackHealthReporter final : public PlaybackHealthReporter {
public:
    explicit MonitorPlaybackHealthReporter(Scope &scope) : m_scope(scope) { }
    void onPlaybackStarted() override;
    void onPlaybackEnded() override;
    void onPlaybackFailed() override;

private:
    PlaylistHealthMonitor &monitor() const;
    Scope &m_scope;
};

class PlayerScreenServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")

public:
    // Borrows `cast` and `health`; they must outlive the services.
    PlayerScreenServices(Scope &scope, PlayerCastLink &cast, PlaybackHealthReporter &health, QObject *parent = nullptr);

    Scope &scope() const { return *m_scope; }
    PlayerCastLink &cast() const { return *m_cast; }
    PlaybackHealthReporter &health() const { return *m_health; }

private:
    Scope *m_scope;
    PlayerCastLink *m_cast;
    PlaybackHealthReporter *m_health;
};

// The application's services over `scope`: its cast notifier, the scope's health monitor. The cast
// link and the reporter belong to the returned object.
PlayerScreenServices *createPlayerScreenServices(Scope &scope, QObject *parent = nullptr);

} // namespace orvanel
