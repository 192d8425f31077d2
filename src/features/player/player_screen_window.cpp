// The player screen's window modes: full screen, and the mini player (the whole window made
// borderless, always on top and sized to the video). Window operations take turns, so quick
// toggles never interleave; a screen that goes away puts the normal window back.

#include "core/utils/async.h"
#include "features/player/next_up/next_up_monitor.h"
#include "features/player/player_screen_model.h"

#include <QLoggingCategory>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

Q_LOGGING_CATEGORY(lcPlayerWindow, "orvanel.player.window")

constexpr double kFallbackAspect = 16.0 / 9.0;
// An absolute difference between two width-to-height ratios, not a percentage.
constexpr double kAspectChangeRecorded = 0.015;

// Gives the turn to the next operation when the current one ends, however it ends.
struct TurnRelease {
    // Not owned: the coroutine's shared pointer must be declared before this guard, so that the
    // queue is still there when the guard is destroyed.
    PlayerScreenModel::WindowTurns *turns;
    ~TurnRelease() { turns->release(); }
};

} // namespace

void PlayerScreenModel::WindowTurns::release()
{
    // `busy` is cleared only when nobody waits. Otherwise it stays true across the handover, so an
    // operation arriving before the next one resumes has to queue instead of overtaking it.
    if (waiting.empty()) {
        busy = false;
        return;
    }
    // Still busy: the turn passes on to the next in line.
    const std::coroutine_handle<> next = waiting.front();
    waiting.pop_front();
    resumeLater(next);
}

bool PlayerScreenModel::WindowTurn::await_ready() noexcept
{
    // A free turn is taken here, without suspending. An operation that had to wait does not pass
    // through here again; it resumes with `busy` already held on its behalf.
    if (turns->busy)
        return false;
    turns->busy = true;
    return true;
}

AppWindowSeam *PlayerScreenModel::windowSeam()
{
    if (m_windowSeam)
        return m_windowSeam;
    // A wrapper whose window is gone is dropped and rebuilt around the current window. Callers
    // must handle null, which means there is no window at present.
    if (!m_ownWindow || !m_ownWindow->isAlive()) {
        m_ownWindow.reset();
        if (!window())
            return nullptr;
        m_ownWindow = std::make_unique<QtAppWindow>(*window());
    }
    return m_ownWindow.get();
}

AppWindowSeam *PlayerScreenModel::existingWindowSeam() const
{
    // Unlike windowSeam(), this creates no wrapper, so the shutdown path touches just a window
    // that was already in use.
    if (m_windowSeam)
        return m_windowSeam;
    return m_ownWindow && m_ownWindow->isAlive() ? m_ownWindow.get() : nullptr;
}

QSize PlayerScreenModel::_pipInitialWindowSize(double ratio)
{
    // Written as a negation so that NaN fails it too; infinity is caught by the second test.
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = kFallbackAspect;
    // Adds 128 to the video's height and keeps the sum between 520 and 760: a video height of 360
    // gives 488, raised to 520, and one of 700 gives 828, cut to 760.
    const double height = std::clamp(kMiniPlayerWidth / ratio + 128.0, 520.0, 760.0);
    return QSize(kMiniPlayerWidth, int(std::lround(height)));
}

double PlayerScreenModel::_pipDisplayAspectRatio(const PlaybackVideoParams &params)
{
    if (params.aspect && *params.aspect > 0)
        return *params.aspect;
    // The stated aspect wins over the pixel size. The casts avoid integer division, which would
    // turn 1920 by 1080 into 1 instead of about 1.78.
    if (params.hasVideo())
        return double(*params.width) / double(*params.height);
    return kFallbackAspect;
}

void PlayerScreenModel::toggleFullscreen()
{
    if (m_started && !m_disposed)
        runDetached(_toggleFullscreen(), QStringLiteral("player_fullscreen"));
}

QCoro::Task<> PlayerScreenModel::_toggleFullscreen()
{
    QPointer<PlayerScreenModel> self(this);
    // A copy of the shared pointer keeps the queue alive for this coroutine even if the model is
    // destroyed during a wait.
    const std::shared_ptr<WindowTurns> turns = m_windowTurns;
    {
        // This block bounds the turn: it ends before the focus delay below, so the next window
        // operation does not wait for that delay.
        co_await WindowTurn {turns.get()};
        const TurnRelease release {turns.get()};
        // `self` has to be tested first, because reading `m_disposed` on a destroyed model would
        // be invalid. The same order applies after the other waits.
        if (!self || m_disposed)
            co_return;
        AppWindowSeam *window = windowSeam();
        if (!window)
            co_return;
        // The real window state: the window manager may have changed it behind our back.
        const bool wasFullScreen = window->isFullScreen();
        if (wasFullScreen) {
            window->leaveFullScreen();
            // Full screen can be left while the mini player is on, and that mode keeps its title
            // bar hidden.
            if (m_miniPlayerActive)
                window->setTitleBarHidden();
            else
                window->setTitleBarNormal();
        } else {
            window->setTitleBarHidden();
            window->enterFullScreen();
        }
        m_isFullscreen = !wasFullScreen;
        Q_EMIT windowModeChanged();
    }
    co_await sleepFor(clock(), kFocusAfterFullscreen);
    if (self && !m_disposed)
        Q_EMIT rootFocusRequested();
}

void PlayerScreenModel::togglePictureInPicture()
{
    if (m_started && !m_disposed)
        runDetached(_togglePictureInPicture(), QStringLiteral("player_mini"));
}

QCoro::Task<> PlayerScreenModel::_togglePictureInPicture()
{
    QPointer<PlayerScreenModel> self(this);
    // The direction is chosen before the turn is held, so both branches check the flag again once
    // they have it. If two toggles both choose to enter, the second finds the mini player on and
    // changes nothing.
    if (m_miniPlayerActive) {
        co_await _exitWindowsMiniPlayer();
    } else {
        PlaybackEngine *current = engine();
        if (!current)
            co_return;
        co_await _enterWindowsMiniPlayer(current);
    }
    // The exit path does not announce its change itself, so this signal is what reports it.
    if (self && !m_disposed)
        Q_EMIT windowModeChanged();
}

QCoro::Task<> PlayerScreenModel::_enterWindowsMiniPlayer(PlaybackEngine *engine)
{
    QPointer<PlayerScreenModel> self(this);
    // The engine may be destroyed while this waits for its turn; the ratio then comes from empty
    // parameters.
    const QPointer<PlaybackEngine> playing(engine);
    const std::shared_ptr<WindowTurns> turns = m_windowTurns;
    co_await WindowTurn {turns.get()};
    const TurnRelease release {turns.get()};
    const auto gone = [&self] { return !self || self->m_disposed; };
    // A toggle queued behind another may find the mini player already on.
    if (gone() || m_miniPlayerActive)
        co_return;
    AppWindowSeam *window = windowSeam();
    if (!window)
        co_return;
    const double ratio = _pipDisplayAspectRatio(playing ? playing->videoParams() : PlaybackVideoParams {});
    if (window->isFullScreen()) {
        window->leaveFullScreen();
        m_isFullscreen = false;
        Q_EMIT windowModeChanged();
        // The window gets time to leave full screen before its geometry is read, so that the
        // values saved below describe the normal window.
        co_await sleepFor(clock(), kWindowSettle);
        if (gone())
            co_return;
    }
    m_windowSizeBeforeMiniPlayer = window->size();
    m_windowPositionBeforeMiniPlayer = window->position();
    m_windowMaximizedBeforeMiniPlayer = window->isMaximized();

    // The flag is set after the geometry is saved and before the next wait. If the screen closes
    // during that wait, restoreWindowNow() sees the mode and has the values to undo it.
    m_miniPlayerActive = true;
    setControlsVisible(true);
    const bool hadTray = m_channelTrayVisible || m_episodeTrayVisible;
    m_channelTrayVisible = false;
    m_episodeTrayVisible = false;
    Q_EMIT windowModeChanged();
    if (hadTray)
        Q_EMIT traysChanged();
    co_await NextFrame {frameClock()};
    // The screen closed meanwhile: its shutdown already put the normal window back.
    if (gone())
        co_return;

    window->setMinimumSize(kMiniPlayerMinimum);
    window->setBackgroundColor(Qt::transparent);
    window->setCornerRadius(kMiniPlayerCornerRadius);
    window->setHasShadow(true);
    window->setAlwaysOnTop(true);
    window->setTitleBarHidden();
    // A maximised window keeps the screen's size whatever it is asked.
    if (m_windowMaximizedBeforeMiniPlayer)
        window->unmaximize();
    // Applied twice: the window system may still be settling the frame change.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) {
            co_await sleepFor(clock(), kWindowSettle);
            if (gone())
                co_return;
        }
        // A failed attempt does not end the entry: the loop goes on and the subscription is still
        // made. With the recorded ratio at 0, a first report of 1.78 differs by more than 0.015
        // and is taken.
        try {
            _applyWindowsPipGeometry(ratio);
        } catch (const std::exception &error) {
            qCWarning(lcPlayerWindow) << "[PLAYER] mini player geometry failed:" << error.what();
            m_pipAspectRatio = 0;
        }
    }
    _subscribeWindowsPipAspect(playing);
}

void PlayerScreenModel::_applyWindowsPipGeometry(double ratio)
{
    AppWindowSeam *window = windowSeam();
    if (!window)
        return;
    const QSize size = _pipInitialWindowSize(ratio);
    // Lifts any fixed ratio first, so that it cannot bend the size requested below.
    window->setAspectRatio(0);
    m_pipAspectRatio = ratio;
    window->setSize(size);
    // Centres the window in the screen area under the pointer. An area at (1920, 0) of 1920 by
    // 1080 and a window of 400 by 520 give (2680, 280). With an invalid area the position is left
    // alone.
    const QRect area = window->screenAreaUnderPointer();
    if (area.isValid())
        window->setPosition(
            QPoint(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2));
}

void PlayerScreenModel::_subscribeWindowsPipAspect(PlaybackEngine *engine)
{
    // The ratio set by the geometry stays.
    disconnect(m_pipAspectSubscription);
    if (!engine)
        return;
    m_pipAspectSubscription
        = connect(engine, &PlaybackEngine::videoParamsChanged, this, [this](const PlaybackVideoParams &params) {
              if (m_disposed || !m_miniPlayerActive)
                  return;
              const double ratio = _pipDisplayAspectRatio(params);
              // From a recorded 1.78, a report of 1.79 is ignored and 2.35 is stored. NaN needs
              // its own test because comparing it with the threshold is false.
              const double change = std::abs(ratio - m_pipAspectRatio);
              // Recorded only; the window keeps the size it got on entry.
              if (std::isnan(change) || change >= kAspectChangeRecorded)
                  m_pipAspectRatio = ratio;
          });
}

void PlayerScreenModel::_cancelPipAspectSubscription()
{
    disconnect(m_pipAspectSubscription);
    m_pipAspectSubscription = {};
    m_pipAspectRatio = 0;
}

QCoro::Task<> PlayerScreenModel::_exitWindowsMiniPlayer()
{
    QPointer<PlayerScreenModel> self(this);
    const std::shared_ptr<WindowTurns> turns = m_windowTurns;
    co_await WindowTurn {turns.get()};
    const TurnRelease release {turns.get()};
    // An earlier operation in the queue may have ended the mini player already; restoring again
    // would put back outdated geometry.
    if (!self || m_disposed || !m_miniPlayerActive)
        co_return;
    _cancelPipAspectSubscription();
    AppWindowSeam *window = windowSeam();
    // With no window left to restore, the flag is still cleared, or the model would stay in mini
    // player mode.
    if (!window) {
        m_miniPlayerActive = false;
        co_return;
    }
    try {
        window->setAspectRatio(0);
    } catch (...) {
        // Nothing to undo when the window had no fixed ratio.
    }
    window->setAlwaysOnTop(false);
    window->setMinimumSize(kMiniPlayerMinimum);
    window->setBackgroundColor(Qt::black);
    window->setCornerRadius(0);
    if (m_windowSizeBeforeMiniPlayer)
        window->setSize(*m_windowSizeBeforeMiniPlayer);
    if (m_windowPositionBeforeMiniPlayer)
        window->setPosition(*m_windowPositionBeforeMiniPlayer);
    m_miniPlayerActive = false;
    // A full screen window keeps its title bar hidden. Since the mini player flag is now off,
    // leaving full screen later brings the normal bar back.
    if (m_isFullscreen)
        co_return;
    window->setTitleBarNormal();
    if (m_windowMaximizedBeforeMiniPlayer) {
        // The window manager lays the maximised window out with its frame; the saved size
        // and position are only the way back for a window that was not maximised.
        window->maximize();
        co_return;
    }
    if (m_windowSizeBeforeMiniPlayer) {
        const QSize saved = *m_windowSizeBeforeMiniPlayer;
        // The size is requested again once the title bar change has had time to settle. The turn
        // is held through this wait, so the next operation cannot start in between.
        co_await sleepFor(clock(), kWindowSettle);
        if (self && !m_disposed)
            window->setSize(saved);
    }
}

// Puts the window back synchronously, without queueing for a turn. Operations suspended at that
// moment must therefore check for disposal when they resume, or they would change the restored
// window again.
void PlayerScreenModel::restoreWindowNow()
{
    AppWindowSeam *window = existingWindowSeam();
    if (!window || (!m_miniPlayerActive && !m_isFullscreen))
        return;
    // Runs in the shutdown: a refusing window must not end the process.
    try {
        restoreWindowSteps(*window);
    } catch (const std::exception &error) {
        qCWarning(lcPlayerWindow) << "[PLAYER] restoring the window failed:" << error.what();
    }
    // Cleared here as well, since a step that threw may have left either flag set.
    m_miniPlayerActive = false;
    m_isFullscreen = false;
}

void PlayerScreenModel::restoreWindowSteps(AppWindowSeam &window_)
{
    AppWindowSeam *window = &window_;
    // Remembered because the block below clears the flag, while the maximise step at the end still
    // depends on it.
    const bool wasMiniPlayer = m_miniPlayerActive;
    if (m_miniPlayerActive) {
        window->setAspectRatio(0);
        window->setAlwaysOnTop(false);
        window->setMinimumSize(kMiniPlayerMinimum);
        window->setBackgroundColor(Qt::black);
        window->setCornerRadius(0);
        if (m_windowSizeBeforeMiniPlayer)
            window->setSize(*m_windowSizeBeforeMiniPlayer);
        if (m_windowPositionBeforeMiniPlayer)
            window->setPosition(*m_windowPositionBeforeMiniPlayer);
        m_miniPlayerActive = false;
    }
    // The window's own state is asked too, as it can be full screen without the model's flag being
    // set.
    if (m_isFullscreen || window->isFullScreen()) {
        window->leaveFullScreen();
        m_isFullscreen = false;
    }
    window->setTitleBarNormal();
    if (wasMiniPlayer && m_windowMaximizedBeforeMiniPlayer)
        window->maximize();
}

void PlayerScreenModel::handlePipChannelCall(const QString &method, const QVariant &argument)
{
    if (method != QLatin1String("pipModeChanged") || m_disposed || !m_started)
        return; // "pipAction" is accepted and does nothing here
    // Only a real bool that is true enters this branch. A number 1 or the text "true" falls
    // through and shows the controls, just as false does.
    if (argument.metaType() == QMetaType::fromType<bool>() && argument.toBool()) {
        cancelHideTimer();
        setControlsVisible(false);
        m_nextUp->_removeNextUpPrompt();
        // The signal is sent only if a tray was open, so listeners are not told of a change that
        // did not happen.
        if (m_channelTrayVisible || m_episodeTrayVisible) {
            m_channelTrayVisible = false;
            m_episodeTrayVisible = false;
            Q_EMIT traysChanged();
        }
        return;
    }
    showControlsBriefly();
}

void PlayerScreenModel::startWindowMove()
{
    if (AppWindowSeam *window = windowSeam())
        window->startSystemMove();
}

} // namespace orvanel
