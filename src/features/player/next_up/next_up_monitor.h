#pragma once

// Near the end of an episode the player offers what comes next: the next episode of the
// season with a 30-second countdown that plays it, the next season's first episode, or the
// note that the series is finished. The monitor listens to the position of the engine the
// player holds now (a recovery reopen hands it a new engine, which it follows), decides from
// the series queue, and runs the countdown on the player's clock. QML draws the card.

#include "core/utils/clock.h"
#include "shared/player/series_playback_queue.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvanel {

class PlaybackEngine;
class PlayerNotifier;
class PlayerState;

inline constexpr std::int64_t kNextUpWindowMs = 30000;
inline constexpr int kNextUpCountdownSeconds = 30;

struct NextUpPrompt {
    NextUpKind kind = NextUpKind::seasonEndFinal;
    int nextIndex = -1;
    int currentSeason = 0;
    int nextSeason = 0;
    QString title;
    int seasonNumber = 0;
    int episodeNumber = 0;
    std::optional<QString> stillUrl;

    bool operator==(const NextUpPrompt &) const = default;
};

// The prompt for the episode `state` shows, from the queue; none without a matching queue.
std::optional<NextUpPrompt> _buildNextUpPrompt(
    const std::optional<SeriesPlaybackQueueState> &queue, const PlayerState &state);
// Trimmed and lower-cased, it starts with http:// or https://.
bool _looksLikeHttp(const QString &url);

// What the monitor asks of the screen that hosts it.
struct NextUpHost {
    std::function<bool()> trayShown;
    std::function<bool()> casting;
    // Stops the auto-hide timer and hides the controls.
    std::function<void()> hideControls;
    // Plays that queue entry in the screen.
    std::function<void(int)> selectEpisode;
};

class NextUpMonitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen")
    Q_PROPERTY(bool shown READ shown NOTIFY promptChanged)
    Q_PROPERTY(QString kind READ kindName NOTIFY promptChanged)
    Q_PROPERTY(int nextIndex READ nextIndex NOTIFY promptChanged)
    Q_PROPERTY(int currentSeason READ currentSeason NOTIFY promptChanged)
    Q_PROPERTY(int nextSeason READ nextSeason NOTIFY promptChanged)
    Q_PROPERTY(QString title READ title NOTIFY promptChanged)
    Q_PROPERTY(QString episodeCode READ episodeCode NOTIFY promptChanged)
    Q_PROPERTY(QString stillUrl READ stillUrl NOTIFY promptChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)
    // The card is drawn: a prompt exists and nothing (a tray, the mini player) covers it.
    Q_PROPERTY(bool cardVisible READ cardVisible NOTIFY promptChanged)

public:
    explicit NextUpMonitor(QObject *parent = nullptr);

    void setHost(NextUpHost host) { m_host = std::move(host); }
    void setPlayer(PlayerNotifier *player);

    // After an open: listens to `engine` for a series route, and to the engines that replace it.
    void _attachNextUpMonitor(PlaybackEngine *engine, const QString &routeType, std::optional<qint64> routeSeriesId);
    // Stops listening (the screen goes, or another open starts).
    void detach();
    void _evaluateNextUp();
    void _resetNextUp();
    Q_INVOKABLE void _dismissNextUp();
    Q_INVOKABLE void _playNextUpEpisode(int index);
    // Takes the prompt away without dismissing it (a picture-in-picture mode change).
    void _removeNextUpPrompt();
    // Whether the screen leaves room for the card. The countdown runs only while the card is
    // seen: hiding it holds the count, showing it again goes on from there, within what is
    // left of the episode.
    void setCardAllowed(bool allowed);
    bool cardAllowed() const { return m_cardAllowed; }
    bool cardVisible() const { return m_prompt.has_value() && m_cardAllowed; }

    const std::optional<NextUpPrompt> &prompt() const { return m_prompt; }
    bool dismissed() const { return m_dismissed; }
    PlaybackEngine *listenedEngine() const { return m_engine; }

    bool shown() const { return m_prompt.has_value(); }
    QString kindName() const;
    int nextIndex() const { return m_prompt ? m_prompt->nextIndex : -1; }
    int currentSeason() const { return m_prompt ? m_prompt->currentSeason : 0; }
    int nextSeason() const { return m_prompt ? m_prompt->nextSeason : 0; }
    QString title() const { return m_prompt ? m_prompt->title : QString(); }
    // "S2 · E5" when both numbers are known.
    QString episodeCode() const;
    // Only a web address; empty otherwise.
    QString stillUrl() const;
    int secondsLeft() const { return m_secondsLeft; }

Q_SIGNALS:
    void promptChanged();
    void secondsLeftChanged();

private:
    void listenTo(PlaybackEngine *engine);
    void followPlayerEngine();
    bool stoppedShortOfTheEnd() const;
    void setPrompt(std::optional<NextUpPrompt> prompt, int seconds = kNextUpCountdownSeconds);
    void _maybeStartCountdown(int seconds = kNextUpCountdownSeconds);
    // Whole seconds left of the episode (0 once it stopped at its own end); none while its
    // length is unknown.
    std::optional<int> secondsLeftOfEpisode() const;
    void resumeCountdown();
    void onCountdownTick();
    Clock &clock() const;

    NextUpHost m_host;
    QPointer<PlayerNotifier> m_player;
    QPointer<PlaybackEngine> m_engine;
    QMetaObject::Connection m_positionSubscription;
    QMetaObject::Connection m_playingSubscription;
    QMetaObject::Connection m_endingSubscription;
    bool m_attached = false;

    std::optional<NextUpPrompt> m_prompt;
    bool m_dismissed = false;
    std::optional<QString> m_promptedStreamId;
    std::optional<std::int64_t> m_lastEvaluatedAt;
    std::optional<std::int64_t> m_lastRemainingMs;
    // A tray held an evaluation back: a card made next comes late.
    bool m_heldByTray = false;

    std::unique_ptr<ClockTimer> m_countdown;
    int m_secondsLeft = kNextUpCountdownSeconds;
    bool m_cardAllowed = true;
};

} // namespace orvanel
