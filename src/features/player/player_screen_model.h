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
#include "features/player/seek_feedback.h"
#include "features/player/widgets/player_header_title.h"
#include "features/player/widgets/player_tv_handles.h"
#include "shared/platform/app_window.h"
#include "shared/router/app_router.h"
#include "shared/router/player_route.h"

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <coroutine>
#include <deque>
#include <memory>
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
    // Playback flow, keys, window modes and the cast listener.
    Q_PROPERTY(bool autoHideLocked READ autoHideLocked NOTIFY controlsVisibleChanged)
    Q_PROPERTY(bool channelTrayVisible READ channelTrayVisible NOTIFY traysChanged)
    Q_PROPERTY(bool episodeTrayVisible READ episodeTrayVisible NOTIFY traysChanged)
    Q_PROPERTY(bool seriesEpisodeQueueActive READ _seriesEpisodeQueueActive NOTIFY traysChanged)
    // A dialog, sheet or menu over the player: the controls do not hide under it.
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)
    Q_PROPERTY(orvanel::SeekFeedbackNotifier *seekFeedback READ seekFeedback NOTIFY servicesChanged)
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

    // What the bars read beside the model's own values.
    PlayerNotifier *playerNotifier() const;
    PlayerCastLink *castLink() const { return m_cast; }
    VodInterruptionNotifier *interruptionNotifier() const;
    SeriesPlaybackQueueNotifier *queueNotifier() const;
    Clock &timerClock() const { return clock(); }

    // --- Playback flow (player_screen_flow.cpp) ---
    static constexpr Millis kHideDelay {3000};
    static constexpr Millis kTrayScrollInterval {400};
    void setClock(Clock *clock) { m_clock = clock; }
    bool autoHideLocked() const { return m_autoHideLocked; }
    bool channelTrayVisible() const { return m_channelTrayVisible; }
    bool episodeTrayVisible() const { return m_episodeTrayVisible; }
    bool covered() const { return m_covered; }
    void setCovered(bool covered);
    SeekFeedbackNotifier *seekFeedback() const;
    Q_INVOKABLE void lockControlsAutoHide();
    Q_INVOKABLE void unlockControlsAutoHide();
    // A wheel notch; `downward` above 0 (or not a number) scrolls down.
    Q_INVOKABLE void onPlayerWheel(double downward);
    Q_INVOKABLE void setChannelTrayVisible(bool visible);
    Q_INVOKABLE void setEpisodeTrayVisible(bool visible);
    // Another live channel in this screen: its stream id, name and icon.
    Q_INVOKABLE void selectLiveChannel(qint64 streamId, const QString &name, const QString &icon);
    Q_INVOKABLE void selectSeriesEpisodeFromTray(int index);
    qint64 _resumeMsSeriesFromHistory(qint64 episodeId) const;
    bool _seriesEpisodeQueueActive() const;
    void _reconcileSeriesPlaybackQueueWithRoute();
    QCoro::Task<> _ensureSeriesPlaybackQueueForRoute();
    bool _playerRouteIsCurrent() const;
    bool leaving() const { return m_leaving; }

    // "1 second", else n + " seconds", in the viewer's language.
    Q_INVOKABLE QString seekFeedbackLabel(int seconds) const { return seekFeedbackText(seconds); }
    static QString seekFeedbackText(int seconds);

    // --- Keys ---
    // A key press from the stage; answers whether it was handled. Repeats are ignored.
    Q_INVOKABLE bool onPlayerRootKey(int key, bool autoRepeat);
    bool _handlePlayerKeyEvent(int key);

    // --- Full screen and the mini player (player_screen_window.cpp) ---
    static constexpr QSize kMiniPlayerMinimum {900, 520};
    static constexpr int kMiniPlayerWidth = 1120;
    // The stage's clip in the mini player has the same corners.
    static constexpr int kMiniPlayerCornerRadius = 10;
    static constexpr Millis kWindowSettle {32};
    static constexpr Millis kFocusAfterFullscreen {100};
    // Tests record the window operations; otherwise the item's window.
    void setWindowSeam(AppWindowSeam *seam) { m_windowSeam = seam; }
    Q_INVOKABLE void togglePictureInPicture();
    QCoro::Task<> _toggleFullscreen();
    QCoro::Task<> _togglePictureInPicture();
    double pipAspectRatio() const { return m_pipAspectRatio; }
    // 1120 wide; 1120 / ratio + 128 high, within 520..760 (a ratio not above 0 counts as 16:9).
    static QSize _pipInitialWindowSize(double ratio);
    // The aspect value, else width / height, else 16:9.
    static double _pipDisplayAspectRatio(const PlaybackVideoParams &params);
    std::optional<QSize> windowSizeBeforeMiniPlayer() const { return m_windowSizeBeforeMiniPlayer; }
    // The in-process picture-in-picture channel: "pipAction" (accepted, no effect) and
    // "pipModeChanged" (a boolean); other methods are ignored.
    Q_INVOKABLE void handlePipChannelCall(const QString &method, const QVariant &argument);
    Q_INVOKABLE void startWindowMove();

    // Window operations run one at a time, in the order asked.
    struct WindowTurns {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
        void release();
    };
    // Plain pointers: the awaiting coroutine keeps the turns alive in a local.
    struct WindowTurn {
        WindowTurns *turns;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> h) { turns->waiting.push_back(h); }
        void await_resume() const noexcept { }
    };

    // --- Cast listener (player_screen_cast.cpp) ---
    // The diagnostic dialog's text (scrubbed); the empty text when there is none.
    Q_INVOKABLE void copyToClipboard(const QString &text);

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
    void traysChanged();
    void coveredChanged();
    // The stage takes the key focus again (after a full-screen toggle).
    void rootFocusRequested();
    // The "Details" of a cast failure: the dialog opens with these (scrubbed) lines.
    void castDiagnosticsRequested(const QString &text);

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
    // A tray or the mini player covers the next-up card (and holds its countdown).
    void syncNextUpCard();
    // Nothing moves on screen: paused, ended, or a cast that does not play.
    bool playbackHalted() const;
    // Follows the engine of the current state; a halt shows the controls and keeps them.
    void followPlaying();
    void onPlaybackHaltChanged();
    FrameClock &frameClock() const;
    PlayerNotifier *player() const;
    SeriesPlaybackQueueNotifier *seriesQueue() const;

    Clock &clock() const;
    void _startHideTimer();
    void cancelHideTimer();
    QCoro::Task<> leave();
    void onSystemBackOrEscape();

    AppWindowSeam *windowSeam();
    // The seam already in use, never made anew (for the shutdown).
    AppWindowSeam *existingWindowSeam() const;
    QCoro::Task<> _enterWindowsMiniPlayer(PlaybackEngine *engine);
    QCoro::Task<> _exitWindowsMiniPlayer();
    void _applyWindowsPipGeometry(double ratio);
    void _subscribeWindowsPipAspect(PlaybackEngine *engine);
    void _cancelPipAspectSubscription();
    void restoreWindowNow();
    void restoreWindowSteps(AppWindowSeam &window);

    void onCastStateChanged();
    // A receiver was picked and the cast connects: the cast button's ring shows meanwhile.
    bool castConnecting() const;
    void showCastDiagnostics(const PlayerCastState &state);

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

    Clock *m_clock = nullptr;
    Clock::TimerId m_hideTimer = 0;
    bool m_autoHideLocked = false;
    bool m_channelTrayVisible = false;
    bool m_episodeTrayVisible = false;
    bool m_covered = false;
    std::optional<std::int64_t> m_lastTrayScrollOpenAt;
    QPointer<PlaybackEngine> m_playingEngine;
    QMetaObject::Connection m_playingSubscription;
    bool m_halted = false;

    AppWindowSeam *m_windowSeam = nullptr;
    std::unique_ptr<QtAppWindow> m_ownWindow;
    std::shared_ptr<WindowTurns> m_windowTurns = std::make_shared<WindowTurns>();
    std::optional<QSize> m_windowSizeBeforeMiniPlayer;
    std::optional<QPoint> m_windowPositionBeforeMiniPlayer;
    // A maximised window is given back maximised: its saved size is the screen's, which as a
    // plain size leaves the frame hanging off the screen.
    bool m_windowMaximizedBeforeMiniPlayer = false;
    double m_pipAspectRatio = 0;
    QMetaObject::Connection m_pipAspectSubscription;

    std::optional<PlayerCastState> m_previousCast;
    NextUpMonitor *m_nextUp;
    PreferredTracksMonitor *m_preferredTracks;
};

// The route parameters back from the router's map (PlayerRouteArgs::toVariantMap).
PlayerRouteArgs playerRouteArgsFromMap(const QVariantMap &map);

} // namespace orvanel
