#pragma once

// A scripted engine for player tests: it records what it was asked, reports the position and
// duration the test sets, and can hold its open until the test releases it or fail it.

#include "core/utils/async.h"
#include "features/player/engine/playback_engine.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <utility>

namespace orvanel::testing {

// No Q_OBJECT: the player sees it through its base's meta-object.
class FakePlaybackEngine final : public PlaybackEngine {
public:
    explicit FakePlaybackEngine(PlaybackEngineOptions options) : m_options(options) { }

    // Script, set by the factory before the open.
    bool holdOpen = false;
    bool failOpen = false;
    bool playsOnOpen = true;
    bool pictureOnOpen = false; // the first picture comes before the open returns
    QStringList failUrls;

    // What was asked.
    QUrl openedUrl;
    std::optional<PlaybackMicros> openedStart;
    std::optional<PlaybackSourceKind> openedKind;
    QList<PlaybackMicros> seeks;
    int toggles = 0;
    QList<PlaybackTrack> audioPicks;
    QList<std::optional<PlaybackTrack>> subtitlePicks;
    const PlaybackEngineOptions &options() const { return m_options; }

    QCoro::Task<> open(QUrl url, std::optional<PlaybackMicros> start, PlaybackSourceKind kind) override
    {
        openedUrl = url;
        openedStart = start;
        openedKind = kind;
        if (holdOpen && !m_disposed)
            co_await Hold {this};
        if (m_disposed || failOpen || url.isEmpty() || failUrls.contains(url.toString()))
            throw PlaybackEngineError(QStringLiteral("Could not open the stream"));
        // A pause asked while the file loads holds, as libmpv's pause property does.
        if (playsOnOpen && !std::exchange(m_pausedWhileOpening, false))
            setPlaying(true);
        if (pictureOnOpen)
            setVideo(640, 360);
    }
    bool isHolding() const { return static_cast<bool>(m_waiting); }
    // Lets a held open go on (on the next turn of the event loop).
    void releaseOpen()
    {
        if (auto waiting = std::exchange(m_waiting, {}))
            resumeLater(waiting);
    }

    void play() override
    {
        m_pausedWhileOpening = false;
        m_playedToEnd = false;
        setPlaying(true);
    }
    void pause() override
    {
        m_pausedWhileOpening = isHolding();
        setPlaying(false);
    }
    void playOrPause() override
    {
        ++toggles;
        m_playedToEnd = false;
        m_endedShort = false;
        setPlaying(!m_playing);
    }
    void seek(PlaybackMicros position) override
    {
        m_endedShort = false;
        seeks.append(position);
    }
    void setVolume(double volume) override
    {
        m_volume = volume;
        Q_EMIT volumeChanged(volume);
    }
    // Each pick becomes the selection, as libmpv reports it.
    void setAudioTrack(const PlaybackTrack &track) override
    {
        audioPicks.append(track);
        m_selection.audio = track;
        Q_EMIT selectionChanged(m_selection);
    }
    void setSubtitleTrack(const std::optional<PlaybackTrack> &track) override
    {
        subtitlePicks.append(track);
        m_selection.subtitle = track.value_or(PlaybackTrack::off());
        Q_EMIT selectionChanged(m_selection);
    }
    QCoro::Task<bool> resyncToLiveEdge() override { co_return false; }
    // A held open ends with an error, as libmpv's does when its handle goes.
    void dispose() override
    {
        m_disposed = true;
        releaseOpen();
    }
    bool isDisposed() const override { return m_disposed; }

    PlaybackMicros position() const override { return m_position; }
    PlaybackMicros duration() const override { return m_duration; }
    bool playing() const override { return m_playing; }
    bool buffering() const override { return m_buffering; }
    bool playedToEnd() const override { return m_playedToEnd; }
    bool endedShort() const override { return m_endedShort; }
    bool lengthFromCutData() const override { return m_lengthFromCutData; }
    double volume() const override { return m_volume; }
    PlaybackTracks tracks() const override { return m_tracks; }
    PlaybackTrackSelection selection() const override { return m_selection; }
    PlaybackVideoParams videoParams() const override { return m_videoParams; }
    PlaybackHdrInfo hdrInfo() const override { return {}; }
    QString subtitleText() const override { return {}; }
    int subtitleFontSize() const override { return 32; }

    void setPosition(PlaybackMicros position) { m_position = position; }
    // Its length is only as far as a cut copy's data went.
    void setLengthFromCutData(bool value) { m_lengthFromCutData = value; }
    // A position event, as the engine reports one.
    void reportPosition(PlaybackMicros position)
    {
        m_position = position;
        Q_EMIT positionChanged(position);
    }
    void setPlaying(bool playing)
    {
        if (m_playing == playing)
            return;
        m_playing = playing;
        Q_EMIT playingChanged(playing);
    }
    // Played to its own end: stopped there, as the libmpv engine reports it until played again.
    void reachEnd()
    {
        reportPosition(m_duration);
        m_playedToEnd = true;
        setBuffering(false);
        setPlaying(false);
        Q_EMIT endingChanged();
    }
    // Its data ran out at `position`, long before its end (a connection closed early): stopped
    // there, as the libmpv engine reports it.
    void endShort(PlaybackMicros position)
    {
        reportPosition(position);
        m_endedShort = true;
        setBuffering(false);
        setPlaying(false);
        Q_EMIT endingChanged();
    }
    void setBuffering(bool buffering)
    {
        if (m_buffering == buffering)
            return;
        m_buffering = buffering;
        Q_EMIT bufferingChanged(buffering);
    }
    // Video of that size (0 × 0: none).
    void setVideo(int width, int height)
    {
        m_videoParams.width = width;
        m_videoParams.height = height;
        Q_EMIT videoParamsChanged(m_videoParams);
    }
    void reportError(const QString &message) { Q_EMIT errorOccurred(message); }
    void setTracks(const PlaybackTracks &tracks, const PlaybackTrackSelection &selection = {})
    {
        m_tracks = tracks;
        m_selection = selection;
        Q_EMIT tracksChanged(m_tracks);
        Q_EMIT selectionChanged(m_selection);
    }
    void setDuration(PlaybackMicros duration)
    {
        m_duration = duration;
        Q_EMIT durationChanged(duration);
    }

private:
    struct Hold {
        FakePlaybackEngine *engine;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { engine->m_waiting = h; }
        void await_resume() const noexcept { }
    };

    std::coroutine_handle<> m_waiting;
    PlaybackEngineOptions m_options;
    bool m_disposed = false;
    bool m_playing = false;
    bool m_pausedWhileOpening = false;
    bool m_buffering = false;
    bool m_playedToEnd = false;
    bool m_endedShort = false;
    bool m_lengthFromCutData = false;
    PlaybackVideoParams m_videoParams;
    PlaybackTracks m_tracks;
    PlaybackTrackSelection m_selection;
    double m_volume = 100.0;
    PlaybackMicros m_position {0};
    PlaybackMicros m_duration {0};
};

// Engines of `made` neither disposed nor destroyed.
template<typename Engine> int aliveEngines(const QList<QPointer<Engine>> &made)
{
    int count = 0;
    for (const auto &engine : made)
        count += engine && !engine->isDisposed() ? 1 : 0;
    return count;
}

// Makes fake engines and keeps track of them.
struct FakeEngineFactory {
    bool holdOpens = false;
    bool failOpens = false;
    bool playsOnOpen = true;
    bool picturesOnOpen = false;
    QStringList failUrls; // opens of these addresses fail
    QList<QPointer<FakePlaybackEngine>> made;

    PlaybackEngineFactory factory()
    {
        return [this](const PlaybackEngineOptions &options) {
            auto engine = std::make_unique<FakePlaybackEngine>(options);
            engine->holdOpen = holdOpens;
            engine->failOpen = failOpens;
            engine->playsOnOpen = playsOnOpen;
            engine->pictureOnOpen = picturesOnOpen;
            engine->failUrls = failUrls;
            made.append(engine.get());
            return std::unique_ptr<PlaybackEngine>(std::move(engine));
        };
    }
    int alive() const { return aliveEngines(made); }
    FakePlaybackEngine *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
};

} // namespace orvanel::testing
