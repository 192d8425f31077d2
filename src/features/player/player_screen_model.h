#pragma once

// The player screen's state: it reads the route's parameters, opens the stream or the
// downloaded file through the player notifier (the newest open wins: every open carries a
// generation checked after each wait), reopens when the router replaces the location with
// other parameters, reports a failed open as a classified message, and shuts down in a fixed
// order. It also holds what the chrome shows: whether it is visible, the header title, the
// cast notice and the play/pause override. QML draws.

#include "core/utils/clock.h"
#include "features/player/engine/playback_engine.h"
#include "features/player/player_screen_services.h"
#include "features/player/widgets/player_header_title.h"
#include "features/player/widgets/player_tv_handles.h"
#include "shared/router/app_router.h"
#include "shared/router/player_route.h"

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class NextUpMonitor;
class PlayerNotifier;
class PreferredTracksMonitor;
class SeriesPlaybackQueueNotifier;
class VodInterruptionNotifier;

class PlayerScreenModel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    // The router's playerArgs; an empty map (the router moved on) is ignored.
    Q_PROPERTY(QVariantMap args READ args WRITE setArgs NOTIFY argsChanged)
    Q_PROPERTY(QString routeType READ routeType NOTIFY argsChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY argsChanged)
    Q_PROPERTY(bool hasPlayerState READ hasPlayerState NOTIFY playerStateChanged)
    Q_PROPERTY(orvanel::PlaybackEngine *engine READ engine NOTIFY playerStateChanged)
    Q_PROPERTY(QString stateTitle READ stateTitle NOTIFY playerStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY windowModeChanged)
    Q_PROPERTY(bool miniPlayerActive READ miniPlayerActive NOTIFY windowModeChanged)
    Q_PROPERTY(bool casting READ casting NOTIFY castChanged)
    Q_PROPERTY(QString castingLabel READ castingLabel NOTIFY castChanged)
    Q_PROPERTY(bool hasPlayingOverride READ hasPlayingOverride NOTIFY castChanged)
    Q_PROPERTY(bool playingOverride READ playingOverride NOTIFY castChanged)
    Q_PROPERTY(QString headerEpisodeLine READ headerEpisodeLine NOTIFY headerChanged)
    Q_PROPERTY(QString headerSeriesName READ headerSeriesName NOTIFY headerChanged)
    Q_PROPERTY(orvanel::PlayerTvHandles *tvHandles READ tvHandles CONSTANT)
    Q_PROPERTY(orvanel::NextUpMonitor *nextUp READ nextUp CONSTANT)

public:
    explicit PlayerScreenModel(QQuickItem *parent = nullptr);
    // The shutdown steps, in order.
    ~PlayerScreenModel() override;

    PlayerScreenServices *services() const { return m_services; }
    void setServices(PlayerScreenServices *services);
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);
    QVariantMap args() const { return m_argsMap; }
    void setArgs(const QVariantMap &args);
    // Tests drive frames by hand.
    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }

    const PlayerRouteArgs &routeArgs() const { return m_args; }
    QString routeType() const { return m_args.type; }
    bool isLive() const { return _isLivePlayer(); }
    bool _isLivePlayer() const { return m_args.type == QLatin1String("live"); }
    bool hasPlayerState() const;
    PlaybackEngine *engine() const;
    QString stateTitle() const;
    QString errorText() const { return m_errorText.value_or(QString()); }
    const std::optional<QString> &_errorText() const { return m_errorText; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool isFullscreen() const { return m_isFullscreen; }
    bool miniPlayerActive() const { return m_miniPlayerActive; }
    bool casting() const;
    QString castingLabel() const;
    bool hasPlayingOverride() const { return _playingOverride().has_value(); }
    bool playingOverride() const { return _playingOverride().value_or(false); }
    std::optional<bool> _playingOverride() const;
    QString headerEpisodeLine() const { return m_header.episodeLine; }
    QString headerSeriesName() const { return m_header.seriesName; }
    PlayerTvHandles *tvHandles() const { return m_tvHandles; }
    NextUpMonitor *nextUp() const { return m_nextUp; }
    int _initGeneration() const { return m_initGeneration; }
    bool started() const { return m_started; }

    // The start, once services and parameters are known (done when the item completes).
    Q_INVOKABLE void initState();
    // The retry of the failure panel.
    Q_INVOKABLE void retry();
    // Back: leaves at most once, after the player is disposed.
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void showControlsBriefly();
    Q_INVOKABLE void hideControlsNow();
    // A pointer movement over the stage; a hover report at the same place (Qt Quick repeats
    // them while the picture changes) is no movement.
    Q_INVOKABLE void onMouseMove(double x, double y);
    // Full screen and the mini player come with the window modes; until then nothing.
    Q_INVOKABLE void toggleFullscreen();
    // The centre transport: the cast's actions while casting, else the player's.
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void skipForward();
    Q_INVOKABLE void skipBackward();
    Q_INVOKABLE void setVolume(double volume);

    // Opens the route's stream or file; also the retry. Started, never awaited.
    QCoro::Task<> _initPlayer();

Q_SIGNALS:
    void servicesChanged();
    void routerChanged();
    void argsChanged();
    void playerStateChanged();
    void errorTextChanged();
    void controlsVisibleChanged();
    void windowModeChanged();
    void castChanged();
    void headerChanged();
    // After the first frame, once: the stage takes the key focus.
    void initialFocusRequested();

protected:
    void componentComplete() override;

private:
    // The router handed new parameters to the running screen.
    void didUpdateWidget(const PlayerRouteArgs &previous);
    void dispose();
    void afterFirstFrame();
    void setErrorText(std::optional<QString> text);
    void setControlsVisible(bool visible);
    void refreshHeader();
    FrameClock &frameClock() const;
    PlayerNotifier *player() const;
    SeriesPlaybackQueueNotifier *seriesQueue() const;

    QPointer<PlayerScreenServices> m_services;
    QPointer<AppRouter> m_router;
    FrameClock *m_frameClock = nullptr;
    // The notifiers, read once at the start.
    QPointer<PlayerNotifier> m_player;
    QPointer<PlayerCastLink> m_cast;
    QPointer<VodInterruptionNotifier> m_interruption;
    PlaybackHealthReporter *m_health = nullptr;
    QPointer<SeriesPlaybackQueueNotifier> m_queue;

    QVariantMap m_argsMap;
    PlayerRouteArgs m_args;
    bool m_hasArgs = false;
    bool m_started = false;
    bool m_disposed = false;

    bool m_controlsVisible = true;
    bool m_isFullscreen = false;
    bool m_miniPlayerActive = false;
    std::optional<QString> m_errorText;
    bool m_leaving = false;
    std::optional<QPointF> m_lastPointer;
    int m_initGeneration = 0;
    bool m_initialFocusRequested = false;
    PlayerHeaderTitle m_header;
    PlayerTvHandles *m_tvHandles;
    NextUpMonitor *m_nextUp;
    PreferredTracksMonitor *m_preferredTracks;
};

// The route parameters back from the router's map (PlayerRouteArgs::toVariantMap).
PlayerRouteArgs playerRouteArgsFromMap(const QVariantMap &map);

} // namespace orvanel
