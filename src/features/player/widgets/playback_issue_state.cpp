/*
 * Turns engine signals and two timers into the state of one panel: waiting, error or nothing.
 * _attach() starts a fresh round for each engine, and _markOpened() ends the waiting once the
 * stream proves itself. An engine error before that goes straight to showError(); a later one
 * first passes through _scheduleStallConfirm() and _confirmStallIfNoProgress(). The player's
 * report that recovery gave up leads to the error panel as well. The engine, its connections and
 * both timers belong together and are replaced together.
 */
#include "playback_issue_state.h"

#include "features/player/engine/playback_engine.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_model.h"
#include "features/player/player_screen_services.h"
#include "features/player/state/vod_interruption.h"

#include <QCoreApplication>

namespace orvanel {

QString _playbackIssueErrorText(bool live, const PlaybackErrorInfo &error)
{
    QString text = live
        ? QCoreApplication::translate("PlaybackIssueOverlay", "This live channel may be unavailable from the provider.")
        : QCoreApplication::translate("PlaybackIssueOverlay", "This title may be unavailable from the provider.");
    text += QStringLiteral("\n\n") + error.localized();
    if (error.kind != PlaybackErrorKind::notFound && error.kind != PlaybackErrorKind::forbidden)
        text += QStringLiteral("\n\n")
            + QCoreApplication::translate("PlaybackIssueOverlay", "Also check your internet connection.");
    return text;
}

PlaybackIssueState::PlaybackIssueState(QObject *parent) : QObject(parent) { }

PlaybackIssueState::~PlaybackIssueState()
{
    _detach();
}

void PlaybackIssueState::setModel(PlayerScreenModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &PlayerScreenModel::playerStateChanged, this, &PlaybackIssueState::attachEngine);
        // The model relays the interruption's changes with the cast's.
        connect(m_model, &PlayerScreenModel::castChanged, this, &PlaybackIssueState::changed);
    }
    _followGiveUp();
    Q_EMIT modelChanged();
    // Called directly and not through attachEngine(), whose same-engine check would keep the
    // previous model's error and timers when both models have the same engine or none.
    _attach(m_model ? m_model->engine() : nullptr);
}

bool PlaybackIssueState::live() const
{
    return m_model && m_model->isLive();
}

// Hides the panel without clearing m_error or m_slow, so either one shows again if it is still set
// when the interruption ends. A live channel is never suppressed.
bool PlaybackIssueState::suppressed() const
{
    if (!m_model || live())
        return false;
    const VodInterruptionNotifier *interruption = m_model->interruptionNotifier();
    return interruption && interruption->state().active;
}

// A live stream counts as opened only with video; a playing flag or a duration is not enough. Any
// other stream passes on one of the three: a duration of 999 µs is too short, 1000 µs (1 ms) will
// do.
bool PlaybackIssueState::_isPlayerOpened(const PlaybackEngine &engine, bool live)
{
    if (engine.videoParams().hasVideo())
        return true;
    return !live && (engine.playing() || engine.duration() >= PlaybackMicros(1000));
}

void PlaybackIssueState::_followGiveUp()
{
    // The screen's model gets its player once its services come, which may be after the model
    // was handed here: follow whichever player the model has now.
    PlayerNotifier *player = m_model ? m_model->playerNotifier() : nullptr;
    // The tracked player is a QPointer and reads null once that player is destroyed. When both are
    // null, this returns only if the handle holds no connection; otherwise it goes on to drop it.
    if (player == m_gaveUpPlayer && (player || !m_gaveUpConnection))
        return;
    disconnect(m_gaveUpConnection);
    m_gaveUpPlayer = player;
    if (!player)
        return;
    // Recovery found nothing left to try: the viewer is told, with the retry.
    m_gaveUpConnection = connect(player, &PlayerNotifier::vodRecoveryGaveUp, this, [this] {
        if (!m_engine || live())
            return;
        onIssue();
        showError(QString());
    });
}

void PlaybackIssueState::attachEngine()
{
    _followGiveUp();
    PlaybackEngine *engine = m_model ? m_model->engine() : nullptr;
    if (engine == m_engine)
        return;
    _attach(engine);
}

// Ends what is tied to the engine. m_gaveUpConnection is left alone because it follows the player,
// which _followGiveUp() looks after.
void PlaybackIssueState::_detach()
{
    for (QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_openTimer.reset();
    m_stallTimer.reset();
}

void PlaybackIssueState::_attach(PlaybackEngine *engine)
{
    _detach();
    m_engine = engine;
    m_error.reset();
    m_slow = false;
    m_pendingError.reset();
    m_stallPosition.reset();
    // The engine may have been running before it was handed over, and the signals that would mark
    // it opened may have passed already, so its present state is read once here.
    m_opened = engine && _isPlayerOpened(*engine, live());
    if (!engine || !m_model) {
        Q_EMIT changed();
        return;
    }
    Clock &clock = m_model->timerClock();
    m_openTimer = std::make_unique<ClockTimer>(clock);
    m_stallTimer = std::make_unique<ClockTimer>(clock);
    const QPointer<PlaybackIssueState> self(this);
    // _markOpened() does not stop this timer, so the callback checks for itself whether an opening
    // or an error came first.
    m_openTimer->start(live() ? kLiveOpenPatience : kOpenPatience, [self] {
        if (!self || self->m_opened || self->m_error)
            return;
        self->m_slow = true;
        Q_EMIT self->changed();
    });
    m_connections[0] = connect(engine, &PlaybackEngine::durationChanged, this, [this](PlaybackMicros duration) {
        if (!live() && duration >= PlaybackMicros(1000))
            _markOpened();
    });
    m_connections[1]
        = connect(engine, &PlaybackEngine::videoParamsChanged, this, [this](const PlaybackVideoParams &params) {
              if (params.hasVideo())
                  _markOpened();
          });
    // For a movie or an episode each resume runs _markOpened() again, which also drops a pending
    // stall check and clears a shown error.
    m_connections[2] = connect(engine, &PlaybackEngine::playingChanged, this, [this](bool playing) {
        if (playing && !live())
            _markOpened();
    });
    m_connections[3] = connect(engine, &PlaybackEngine::errorOccurred, this, [this](const QString &message) {
        // Once opened, an error may be one that playback gets past, so it only starts the stall
        // check. Before that there is no progress to wait for.
        if (m_opened) {
            _scheduleStallConfirm(message);
            return;
        }
        onIssue();
        showError(message);
    });
    Q_EMIT changed();
}

void PlaybackIssueState::_markOpened()
{
    if (m_stallTimer)
        m_stallTimer->stop();
    m_pendingError.reset();
    // Calls repeat throughout playback; changed() is emitted only when there is something to
    // update.
    if (m_opened && !m_slow && !m_error)
        return;
    m_opened = true;
    m_slow = false;
    m_error.reset();
    Q_EMIT changed();
}

// Needs m_stallTimer, which _attach() creates before it connects errorOccurred, the one caller.
// Another error during the wait replaces both the message and the position that progress is
// measured from.
void PlaybackIssueState::_scheduleStallConfirm(const QString &message)
{
    m_pendingError = message;
    m_stallPosition = m_engine ? m_engine->position() : PlaybackMicros(0);
    const QPointer<PlaybackIssueState> self(this);
    m_stallTimer->start(kStallConfirm, [self] {
        if (self)
            self->_confirmStallIfNoProgress();
    });
}

void PlaybackIssueState::_confirmStallIfNoProgress()
{
    // Both values are taken and cleared at once, so a second firing, or one after _markOpened()
    // has dropped the message, finds nothing and returns.
    const std::optional<QString> message = std::exchange(m_pendingError, std::nullopt);
    const std::optional<PlaybackMicros> since = std::exchange(m_stallPosition, std::nullopt);
    if (!message || !since || !m_engine)
        return;
    // With the error at 60.0 s, a position of 60.5 s or more after the wait means playback went on
    // and the error is forgotten; 60.4 s confirms the stall.
    if (m_engine->position() - *since >= kStallProgress)
        return;
    onIssue();
    // The error is set below even if recovery starts an interruption: suppressed() keeps the panel
    // hidden meanwhile.
    if (!live() && m_model && m_model->playerNotifier())
        m_model->playerNotifier()->reportVodStallConfirmed();
    showError(*message);
}

void PlaybackIssueState::showError(const QString &message)
{
    m_error = _classifyPlaybackError(message);
    // The error panel takes the place of the patience panel; the open timer cannot bring that one
    // back while m_error is set.
    m_slow = false;
    Q_EMIT changed();
}

// Each path that calls showError() calls this first. The patience panel does not, so a slow
// opening is not reported as a failure.
void PlaybackIssueState::onIssue()
{
    if (m_model && m_model->services())
        m_model->services()->health().onPlaybackFailed();
}

QString PlaybackIssueState::icon() const
{
    return m_error ? QStringLiteral("error_outline") : QStringLiteral("hourglass_empty");
}

QString PlaybackIssueState::title() const
{
    return m_error ? QCoreApplication::translate("PlaybackIssueOverlay", "Playback could not start")
                   : QCoreApplication::translate("PlaybackIssueOverlay", "Still trying to open the stream");
}

QString PlaybackIssueState::message() const
{
    if (m_error)
        return _playbackIssueErrorText(live(), *m_error);
    return live() ? QCoreApplication::translate("PlaybackIssueOverlay",
               "Live channels can take a moment. If it stays here, this source is probably offline.")
                  : QCoreApplication::translate("PlaybackIssueOverlay",
                      "The stream is taking longer than expected. It may be slow or unavailable.");
}

// Leaves the shown panel as it is; a new engine clears it through attachEngine(), and the stream
// proving itself clears it through _markOpened().
void PlaybackIssueState::retry()
{
    if (m_model)
        m_model->retry();
}

} // namespace orvanel
