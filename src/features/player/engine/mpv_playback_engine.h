#pragma once

// The libmpv engine: one controller object owns the player handle. libmpv's wakeup callback
// only queues a drain of the event queue on this object's thread; every state change is
// derived there, so nothing here is touched from libmpv's threads.

#include "features/player/engine/mpv_handle.h"
#include "features/player/engine/mpv_mapping.h"
#include "features/player/engine/playback_ending.h"
#include "features/player/engine/playback_engine.h"

#include <QElapsedTimer>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>

struct mpv_event;
class QTimer;

namespace orvanel {

struct MpvPlaybackEngineConfig {
    std::optional<qint64> bufferBytes;
    bool live = false;
    int subtitleFontSize = 32;
    // The application draws through the render API ("libmpv") on the default sound device.
    // Tests and tools without a window or sound card pass "null".
    QString videoOutput = QStringLiteral("libmpv");
    QString audioOutput;
};

class MpvPlaybackEngine : public PlaybackEngine {
    Q_OBJECT

public:
    // Throws PlaybackEngineError when libmpv cannot start.
    explicit MpvPlaybackEngine(const MpvPlaybackEngineConfig &config, QObject *parent = nullptr);
    ~MpvPlaybackEngine() override;

    QCoro::Task<> open(QUrl url, std::optional<PlaybackMicros> start = std::nullopt,
        PlaybackSourceKind kind = PlaybackSourceKind::Network) override;
    void play() override;
    void pause() override;
    void playOrPause() override;
    void seek(PlaybackMicros position) override;
    void setVolume(double volume) override;
    void setAudioTrack(const PlaybackTrack &track) override;
    void setSubtitleTrack(const std::optional<PlaybackTrack> &track) override;
    QCoro::Task<bool> resyncToLiveEdge() override;
    void dispose() override;
    bool isDisposed() const override { return !m_handle; }

    PlaybackMicros position() const override { return m_position; }
    PlaybackMicros duration() const override { return m_duration; }
    bool playing() const override { return m_playing; }
    bool buffering() const override { return m_buffering; }
    // Told at the stop, and corrected once the data is known to be cut (mpv's cache may report
    // the end of its data a moment after the stop).
    bool playedToEnd() const override;
    bool endedShort() const override;
    bool lengthFromCutData() const override;
    bool dataCutShort() const override { return m_ending.dataCutShort(); }
    bool seeking() const override;
    std::optional<PlaybackMicros> unreachableStart() const override { return m_unreachableStart; }
    bool endPending() const override { return m_endHeld; }
    PlaybackProgress progressToStore() const override;
    double volume() const override { return m_volume; }
    PlaybackTracks tracks() const override { return m_tracks; }
    PlaybackTrackSelection selection() const override { return m_selection; }
    PlaybackVideoParams videoParams() const override { return m_videoParams; }
    PlaybackHdrInfo hdrInfo() const override { return m_hdrInfo; }
    QString subtitleText() const override { return m_subtitleText; }
    int subtitleFontSize() const override { return m_config.subtitleFontSize; }

    // The handle, for the video item's render context and for inspection in tests. Null
    // after dispose.
    MpvHandle handle() const { return m_handle; }

Q_SIGNALS:
    // The engine let go of its handle (dispose); the video item drops its render context.
    void handleReleased();

private:
    static void onWakeup(void *context);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handlePropertyChange(quint64 id, const void *data, int format);
    void handleHook(quint64 id, quint64 hookId);
    void applyNetworkOptions();
    void wireTracks();
    void publishVideoParams();
    void ensureAlive(const char *operation) const;
    // False when mpv refused it.
    bool command(std::initializer_list<const char *> args);
    // An absolute seek of ours; the news of the end waits for its restart, within a bound.
    void seekCommand(const QByteArray &seconds);
    // `refused`: mpv said it cannot seek, or refused the command.
    void seekEndedWithoutRestart(bool refused);
    // Loads the file again, to play from `position`.
    void reloadAt(PlaybackMicros position);
    void clearSeekPending();
    // Reports the end when mpv stands at it and the engine has not said so yet.
    void takeEndIfReached();
    // What mpv's stream and cache tell now.
    PlaybackDataSnapshot dataSnapshot() const;
    // At an end, whether the data proves the length a cut copy's (the cache may tell it late).
    void refreshEnding() const;
    // The end decision moved inside a const read: its listeners hear it from the event loop.
    void publishEndingLater() const;
    // A stop that nothing in the data tells from a cut in the file's last tenth waits for the
    // server: asked for the last stated byte, a cut copy does not send it. True when asked (the
    // stop is then held, neither the end nor short of it, until the answer).
    bool askTailFirst(const PlaybackDataSnapshot &data);
    QCoro::Task<> checkTail(QUrl url, qint64 statedBytes, int load);
    // The end of the data where playback stands: decided now, or held (m_endHeld) for the
    // server's answer.
    bool dataEndedAtLength(const PlaybackDataSnapshot &data);
    void setPropertyText(const char *name, const QByteArray &value);

    void setEofReached(bool value);
    // mpv found the end of the data: stopped there, the film's own end or data cut short.
    void reachEnd();
    void setPosition(PlaybackMicros value);
    void setDuration(PlaybackMicros value);
    void setPlaying(bool value);
    void setBuffering(bool value);
    void setVolumeValue(double value);
    void setSelection(const PlaybackTrackSelection &value);
    void setHdrInfo(PlaybackHdrInfo value);
    // Ends the wait of `open` for its load: loaded, or failed with `error`.
    void settleLoad(bool loaded, const QString &error = {});

    MpvPlaybackEngineConfig m_config;
    MpvHandle m_handle;
    std::atomic<bool> m_drainQueued {false};

    std::optional<PlaybackMicros> m_start;
    // The start of this load, when its source cannot seek there.
    std::optional<PlaybackMicros> m_unreachableStart;
    PlaybackMicros m_position {0};
    PlaybackMicros m_duration {0};
    bool m_playing = false;
    bool m_buffering = false;
    // Stopped at an end (the film's or the data's): the tracks are hidden, a toggle starts over.
    bool m_eofReached = false;
    // How this file's playback ends; refreshed from mpv's cache by the const answers.
    mutable PlaybackEnding m_ending;
    // Where the data was last looked at for a cut copy's length.
    PlaybackMicros m_dataLookedAt {-1};
    // This load's answer to the question of its last byte: missing or not; none until asked.
    std::optional<bool> m_tailMissing;
    bool m_tailPending = false;
    // A stop waits for that answer (a seek or a load leaves it).
    bool m_endHeld = false;
    // Raised by every load: an answer about another load's file decides nothing.
    int m_loads = 0;
    bool m_paused = false;
    // The next change of mpv's pause is the viewer's (pause, or a toggle while playing).
    bool m_pauseAsked = false;
    bool m_skipNextCoreIdle = false;
    QTimer *m_seekBound = nullptr;
    PlaybackMicros m_seekTarget {0};
    // Since a seek of ours, or the start of a load, until playback moved on from there.
    QElapsedTimer m_waitingSince;
    // mpv's `seeking`: a seek or a load it has not restarted playback from yet, and since when.
    bool m_mpvSeeking = false;
    // A load not yet restarted from.
    bool m_startPending = false;
    QElapsedTimer m_seekingSince;
    // What the last open loaded.
    QByteArray m_loaded;
    double m_volume = 100.0;
    QString m_subtitleText;

    QVariantList m_trackList;
    PlaybackTracks m_tracks;
    PlaybackTrackSelection m_selection;
    ForcedSubtitleFlags m_forcedSubtitleFlags;
    int m_tracksGeneration = 0;

    QVariantMap m_videoParamsNode;
    std::optional<qint64> m_width;
    std::optional<qint64> m_height;
    PlaybackVideoParams m_videoParams;
    PlaybackHdrInfo m_hdrInfo;

    // The load `open` waits for; shared with its coroutine frame, which never reads the engine
    // again after the wait.
    struct LoadWait;
    std::shared_ptr<LoadWait> m_loadWait;
};

} // namespace orvanel
