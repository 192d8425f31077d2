#pragma once

// What the player sees of playback: one engine plays one URL, publishes its state as value
// records through signals and is never reused. MpvPlaybackEngine is the one implementation;
// tests of the player use fakes of this interface.

#include "core/utils/errors.h"
#include "features/player/engine/playback_ending.h"
#include "features/player/engine/playback_types.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// Failures of the engine itself: refused addresses, a dead handle, a load libmpv rejected.
class PlaybackEngineError : public AppException {
public:
    using AppException::AppException;
};

// Where an open's bytes come from. Only a downloaded file may read the local file system.
enum class PlaybackSourceKind { Network, DownloadedFile };

class PlaybackEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Engines are created by the player")
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
    Q_PROPERTY(int subtitleFontSize READ subtitleFontSize CONSTANT)

public:
    using QObject::QObject;

    // Loads `url` as the only entry and plays it, from `start` when given. A network source
    // must use a network stream scheme; a downloaded file must be a file: URL.
    virtual QCoro::Task<> open(QUrl url, std::optional<PlaybackMicros> start = std::nullopt,
        PlaybackSourceKind kind = PlaybackSourceKind::Network)
        = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playOrPause() = 0;
    virtual void seek(PlaybackMicros position) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setAudioTrack(const PlaybackTrack &track) = 0;
    // nullopt turns subtitles off.
    virtual void setSubtitleTrack(const std::optional<PlaybackTrack> &track) = 0;
    // Callers reopen the source when this answers false.
    virtual QCoro::Task<bool> resyncToLiveEdge() = 0;
    // Releases everything; a second call does nothing. No signal follows it.
    virtual void dispose() = 0;
    virtual bool isDisposed() const = 0;

    virtual PlaybackMicros position() const = 0;
    virtual PlaybackMicros duration() const = 0;
    virtual bool playing() const = 0;
    virtual bool buffering() const = 0;
    // The file played to its own end, within a few seconds of its known length. It stays set
    // while the viewer seeks about after the end, until playback is resumed or a file loads.
    virtual bool playedToEnd() const = 0;
    // The file's data ran out well before its known length, as when the server closes the
    // connection early: stopped there, not at the film's end. Left by a seek, a toggle or a load.
    // Neither holds for a stream without a known length.
    virtual bool endedShort() const = 0;
    // The known length is only as far as the data went: the data ended well before the size the
    // file states, at that length (a copy cut on the server, in a container whose length is read
    // from its data). Neither the end nor a share of that length means anything.
    virtual bool lengthFromCutData() const { return false; }
    // Stopped short (endedShort) where the data ran out well before the size the server states:
    // a copy cut on the server or a connection closed early, not a container that states more
    // than its film holds.
    virtual bool dataCutShort() const { return false; }
    // A seek, or the start of a load, that mpv is still at work on: a wait, not a stall.
    virtual bool seeking() const { return false; }
    // The place this load was asked to start at when its source cannot seek (a server without
    // range requests): it plays from the file's start instead, and that place stays the viewer's.
    virtual std::optional<PlaybackMicros> unreachableStart() const { return std::nullopt; }
    // Stopped where the data ended, and not yet told whether that is the end or a cut.
    virtual bool endPending() const { return false; }
    // What the progress writer stores now, as the end of playback is decided (PlaybackEnding).
    virtual PlaybackProgress progressToStore() const
    {
        return PlaybackEnding::progressOf(position(), duration(), playedToEnd(), lengthFromCutData());
    }
    virtual double volume() const = 0;
    virtual PlaybackTracks tracks() const = 0;
    virtual PlaybackTrackSelection selection() const = 0;
    virtual PlaybackVideoParams videoParams() const = 0;
    virtual PlaybackHdrInfo hdrInfo() const = 0;
    // The current subtitle line, drawn by the video surface (libmpv never draws subtitles).
    virtual QString subtitleText() const = 0;
    virtual int subtitleFontSize() const = 0;

Q_SIGNALS:
    // Position, duration, playing, buffering, volume and selection fire only on a change;
    // tracks, video parameters and errors on every libmpv event; HDR when the flag flips.
    void positionChanged(orvanel::PlaybackMicros position);
    void durationChanged(orvanel::PlaybackMicros duration);
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void volumeChanged(double volume);
    void errorOccurred(const QString &message);
    void tracksChanged(const orvanel::PlaybackTracks &tracks);
    void selectionChanged(const orvanel::PlaybackTrackSelection &selection);
    void videoParamsChanged(const orvanel::PlaybackVideoParams &params);
    void hdrInfoChanged(const orvanel::PlaybackHdrInfo &info);
    void subtitleTextChanged(const QString &text);
    // The end decision moved: the file stopped at its end or short of it, or left that stop.
    // playingChanged may have come before (mpv's own pause at the end).
    void endingChanged();
};

struct PlaybackEngineOptions {
    SubtitleSize subtitleSize = SubtitleSize::medium;
    // On-demand opens pass the stored buffer size; live opens pass none (32 MiB).
    std::optional<qint64> bufferBytes;
    bool live = false;
};

// A new libmpv engine for one open.
std::unique_ptr<PlaybackEngine> createPlaybackEngine(const PlaybackEngineOptions &options);

using PlaybackEngineFactory = std::function<std::unique_ptr<PlaybackEngine>(const PlaybackEngineOptions &)>;

} // namespace orvanel
