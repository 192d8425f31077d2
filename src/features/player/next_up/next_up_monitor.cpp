#include "next_up_monitor.h"

#include "features/player/engine/playback_engine.h"
#include "features/player/player_notifier.h"
#include "features/player/player_seams.h"
#include "features/player/player_state.h"
#include "shared/router/player_route.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace orvanel {

namespace {

// A position that drops this much faster than time passes, without a seek, is a jump.
constexpr std::int64_t kJumpSlackMs = 5000;
constexpr std::int64_t kJumpMinimumMs = 10000;
constexpr std::int64_t kRecentSeekMs = 6000;

} // namespace

std::optional<NextUpPrompt> _buildNextUpPrompt(
    const std::optional<SeriesPlaybackQueueState> &queue, const PlayerState &state)
{
    if (!queue || !state.seriesId() || queue->seriesId != *state.seriesId() || queue->entries.isEmpty())
        return std::nullopt;
    const QString streamId = QString::number(state.streamId());
    int found = -1;
    for (int i = 0; i < queue->entries.size(); ++i) {
        if (episodeIdsMatch(queue->entries.at(i).episodeId, streamId)) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return std::nullopt;
    QList<int> seasons;
    for (const SeriesEpisodeQueueEntry &entry : queue->entries)
        seasons.append(entry.seasonNumber);
    const NextUpDecision decision = resolveNextUp(seasons, found);
    const SeriesEpisodeQueueEntry &current = queue->entries.at(found);
    NextUpPrompt prompt;
    prompt.kind = decision.kind;
    prompt.nextIndex = decision.nextIndex;
    switch (decision.kind) {
    case NextUpKind::seasonEndFinal:
        prompt.nextIndex = -1;
        prompt.currentSeason = current.seasonNumber;
        break;
    case NextUpKind::seasonEndNext:
        prompt.currentSeason = current.seasonNumber;
        prompt.nextSeason = queue->entries.at(decision.nextIndex).seasonNumber;
        break;
    case NextUpKind::autoNext: {
        const SeriesEpisodeQueueEntry &next = queue->entries.at(decision.nextIndex);
        prompt.title = next.title;
        prompt.seasonNumber = next.seasonNumber;
        prompt.episodeNumber = next.displayEpisode;
        prompt.stillUrl = next.stillUrl;
        break;
    }
    }
    return prompt;
}

bool _looksLikeHttp(const QString &url)
{
    const QString text = url.trimmed().toLower();
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

NextUpMonitor::NextUpMonitor(QObject *parent) : QObject(parent) { }

void NextUpMonitor::setPlayer(PlayerNotifier *player)
{
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player)
        connect(m_player, &PlayerNotifier::stateChanged, this, &NextUpMonitor::followPlayerEngine);
}

Clock &NextUpMonitor::clock() const
{
    return m_player ? m_player->clock() : Clock::system();
}

void NextUpMonitor::listenTo(PlaybackEngine *engine)
{
    disconnect(m_positionSubscription);
    m_positionSubscription = {};
    disconnect(m_playingSubscription);
    m_playingSubscription = {};
    disconnect(m_endingSubscription);
    m_endingSubscription = {};
    m_engine = engine;
    if (engine) {
        m_positionSubscription
            = connect(engine, &PlaybackEngine::positionChanged, this, &NextUpMonitor::_evaluateNextUp);
        // A stop short of the end comes without a position.
        m_playingSubscription = connect(engine, &PlaybackEngine::playingChanged, this, &NextUpMonitor::_evaluateNextUp);
        // Nor does a stop that the engine tells late was a cut.
        m_endingSubscription = connect(engine, &PlaybackEngine::endingChanged, this, &NextUpMonitor::_evaluateNextUp);
    }
}

bool NextUpMonitor::stoppedShortOfTheEnd() const
{
    if (!m_engine->endedShort() && !m_engine->lengthFromCutData())
        return false;
    // Stopped at its own end before the length it states: that is the end.
    const PlayerRecovery *recovery = playerRecovery(m_player->scope());
    return !recovery || !recovery->vodStoppedAtItsEnd(*m_player);
}

void NextUpMonitor::_attachNextUpMonitor(
    PlaybackEngine *engine, const QString &routeType, std::optional<qint64> routeSeriesId)
{
    detach();
    if (!engine || routeType != player_types::series || !routeSeriesId)
        return;
    m_attached = true;
    listenTo(engine);
}

void NextUpMonitor::detach()
{
    m_attached = false;
    listenTo(nullptr);
}

// A recovery reopen replaces the engine without a new open of the screen.
void NextUpMonitor::followPlayerEngine()
{
    if (!m_attached || !m_player || !m_player->state())
        return;
    PlaybackEngine *engine = m_player->state()->engine();
    if (engine && engine != m_engine)
        listenTo(engine);
}

void NextUpMonitor::_evaluateNextUp()
{
    if (!m_player || !m_player->state() || !m_engine)
        return;
    const PlayerState &state = *m_player->state();
    if (state.type() != player_types::series || !state.seriesId())
        return;
    if (m_host.trayShown && m_host.trayShown()) {
        m_heldByTray = true;
        return;
    }
    if (m_host.casting && m_host.casting()) {
        if (m_prompt)
            setPrompt(std::nullopt);
        return;
    }
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const std::int64_t durationMs = duration_cast<milliseconds>(m_engine->duration()).count();
    const std::int64_t positionMs = duration_cast<milliseconds>(m_engine->position()).count();
    if (durationMs <= 0)
        return;
    // Stopped where a cut copy's data ends, or on a length that is only as far as that data:
    // the episode has not ended, and nothing comes next until it does.
    if (stoppedShortOfTheEnd()) {
        if (m_prompt && !m_dismissed)
            setPrompt(std::nullopt);
        m_promptedStreamId.reset();
        return;
    }
    const QString streamId = QString::number(state.streamId());
    const std::optional<std::int64_t> previousAt = m_lastEvaluatedAt;
    const std::optional<std::int64_t> previousRemaining = m_lastRemainingMs;
    const std::int64_t now = clock().monotonicMs();
    const std::int64_t remaining = durationMs - positionMs;
    m_lastEvaluatedAt = now;
    m_lastRemainingMs = remaining;

    if (remaining <= kNextUpWindowMs) {
        if (previousAt && previousRemaining) {
            const std::optional<std::int64_t> lastSeek = m_player->lastUserSeekAtMs();
            const bool noRecentSeek = !lastSeek || now - *lastSeek >= kRecentSeekMs;
            const std::int64_t dropped = *previousRemaining - remaining;
            const std::int64_t elapsed = now - *previousAt;
            if (noRecentSeek && dropped > elapsed + kJumpSlackMs && dropped > kJumpMinimumMs)
                return;
        }
        const bool late = std::exchange(m_heldByTray, false);
        if (!m_prompt && m_promptedStreamId != streamId) {
            std::optional<NextUpPrompt> prompt
                = _buildNextUpPrompt(seriesPlaybackQueueProvider(m_player->scope())->state(), state);
            m_promptedStreamId = streamId;
            if (prompt) {
                if (m_host.hideControls)
                    m_host.hideControls();
                // Made late, the count promises no more than the episode has left.
                int seconds = kNextUpCountdownSeconds;
                if (late && prompt->kind == NextUpKind::autoNext)
                    seconds = std::clamp(secondsLeftOfEpisode().value_or(seconds), 1, kNextUpCountdownSeconds);
                setPrompt(std::move(prompt), seconds);
            }
        }
        return;
    }
    m_heldByTray = false;
    if (m_prompt && !m_dismissed) {
        m_promptedStreamId.reset();
        setPrompt(std::nullopt);
    }
}

void NextUpMonitor::_resetNextUp()
{
    m_dismissed = false;
    m_heldByTray = false;
    m_promptedStreamId.reset();
    m_lastEvaluatedAt.reset();
    m_lastRemainingMs.reset();
    if (m_prompt)
        setPrompt(std::nullopt);
}

void NextUpMonitor::_dismissNextUp()
{
    if (!m_prompt)
        return;
    m_dismissed = true;
    setPrompt(std::nullopt);
}

void NextUpMonitor::_playNextUpEpisode(int index)
{
    m_dismissed = false;
    // The episode left stays prompted: its engine may still tell its end (a late verdict) before
    // the next one opens, and that is no second prompt.
    if (m_prompt)
        setPrompt(std::nullopt);
    if (m_host.selectEpisode)
        m_host.selectEpisode(index);
}

void NextUpMonitor::_removeNextUpPrompt()
{
    if (m_prompt)
        setPrompt(std::nullopt);
}

void NextUpMonitor::setCardAllowed(bool allowed)
{
    if (allowed == m_cardAllowed)
        return;
    m_cardAllowed = allowed;
    if (!allowed) {
        // The count waits where it is while the card is out of sight.
        m_countdown.reset();
    } else {
        resumeCountdown();
    }
    if (m_prompt) {
        Q_EMIT promptChanged();
        return;
    }
    // A tray that held the card back closes: the card is made now, not at the next position,
    // which an episode that ended meanwhile never reports.
    if (allowed)
        _evaluateNextUp();
}

std::optional<int> NextUpMonitor::secondsLeftOfEpisode() const
{
    if (!m_engine)
        return std::nullopt;
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const std::int64_t durationMs = duration_cast<milliseconds>(m_engine->duration()).count();
    const std::int64_t positionMs = duration_cast<milliseconds>(m_engine->position()).count();
    if (durationMs <= 0)
        return std::nullopt;
    // Stopped at its own end before the length it states: nothing is left.
    if (const PlayerRecovery *recovery = m_player ? playerRecovery(m_player->scope()) : nullptr;
        recovery && recovery->vodStoppedAtItsEnd(*m_player))
        return 0;
    const std::int64_t remainingMs = std::max<std::int64_t>(0, durationMs - positionMs);
    return int((remainingMs + 999) / 1000);
}

// A card that comes back goes on from where its count stopped, but never promises more time
// than the episode has left: the episode plays on under a tray, and may have ended there.
void NextUpMonitor::resumeCountdown()
{
    m_countdown.reset();
    if (!m_prompt || m_prompt->kind != NextUpKind::autoNext)
        return;
    int seconds = std::clamp(m_secondsLeft, 1, kNextUpCountdownSeconds);
    if (const std::optional<int> left = secondsLeftOfEpisode())
        seconds = std::clamp(std::min(seconds, *left), 1, kNextUpCountdownSeconds);
    if (seconds != m_secondsLeft) {
        m_secondsLeft = seconds;
        Q_EMIT secondsLeftChanged();
    }
    m_countdown = std::make_unique<ClockTimer>(clock());
    m_countdown->start(
        std::chrono::seconds(1), [this] { onCountdownTick(); }, true);
}

void NextUpMonitor::setPrompt(std::optional<NextUpPrompt> prompt, int seconds)
{
    const bool restart
        = !prompt || !m_prompt || prompt->kind != m_prompt->kind || prompt->nextIndex != m_prompt->nextIndex;
    if (prompt == m_prompt)
        return;
    m_prompt = std::move(prompt);
    if (restart)
        _maybeStartCountdown(seconds);
    Q_EMIT promptChanged();
}

void NextUpMonitor::_maybeStartCountdown(int seconds)
{
    m_countdown.reset();
    if (m_secondsLeft != seconds) {
        m_secondsLeft = seconds;
        Q_EMIT secondsLeftChanged();
    }
    if (!m_prompt || m_prompt->kind != NextUpKind::autoNext || !m_cardAllowed)
        return;
    m_countdown = std::make_unique<ClockTimer>(clock());
    m_countdown->start(
        std::chrono::seconds(1), [this] { onCountdownTick(); }, true);
}

void NextUpMonitor::onCountdownTick()
{
    if (!m_prompt)
        return;
    if (m_secondsLeft > 1) {
        --m_secondsLeft;
        Q_EMIT secondsLeftChanged();
        return;
    }
    // A stop not yet told the end or a cut: the count waits at its last second for the verdict.
    if (m_engine && m_engine->endPending())
        return;
    // Stopped from inside its own callback: the timer object stays until the next start.
    m_countdown->stop();
    _playNextUpEpisode(m_prompt->nextIndex);
}

QString NextUpMonitor::kindName() const
{
    if (!m_prompt)
        return {};
    switch (m_prompt->kind) {
    case NextUpKind::autoNext:
        return QStringLiteral("autoNext");
    case NextUpKind::seasonEndNext:
        return QStringLiteral("seasonEndNext");
    case NextUpKind::seasonEndFinal:
        return QStringLiteral("seasonEndFinal");
    }
    return {};
}

QString NextUpMonitor::episodeCode() const
{
    if (!m_prompt || m_prompt->seasonNumber <= 0 || m_prompt->episodeNumber <= 0)
        return {};
    return QStringLiteral("S%1 · E%2").arg(m_prompt->seasonNumber).arg(m_prompt->episodeNumber);
}

QString NextUpMonitor::stillUrl() const
{
    if (!m_prompt || !m_prompt->stillUrl || !_looksLikeHttp(*m_prompt->stillUrl))
        return {};
    return m_prompt->stillUrl->trimmed();
}

} // namespace orvanel
