#pragma once

// How the playback of one file ends: the one place that decides it. The engine feeds it what
// libmpv tells (positions, the length, seeks and their restarts, the end of the data, what the
// cache read); the engine's answers, the recovery and the progress writer read its state.
// Pure: no libmpv, no clock, no signals.
//
// States:
//   Playing       the file plays, or stands where the viewer paused it.
//   Seeking       a seek of ours is on its way. News of the end from before it is stale: mpv
//                 clears its end flag only once the seek is done, which on a slow server takes
//                 as long as the server does.
//   Ended         stopped at the film's own end.
//   StoppedShort  stopped where the data ran out before the film's end: a copy cut on the
//                 server, a connection closed early. Not an end: the recovery acts on it.
//
// Moves:
//   any           -- load ------------------------------------------------> Playing
//   Playing       -- data ended near a length that is the film's, the
//                    stated size read ----------------------------------> Ended
//   Playing       -- data ended at the length with the whole file read --> Ended, whatever
//                    the cache's rate says
//   Playing       -- data ended elsewhere, before the stated size, or the
//                    length is a cut's ---------------------------------> StoppedShort
//   Playing       -- a pause at the length --------------------------------> as data ended
//   Playing       -- data ended, no length known (live) -------------------> Ended, neither
//                    played to the end nor short
//   Ended         -- that length becomes known ----------------------------> Playing, and the
//                    end is judged again
//   any           -- seek --------------------------------------------------> Seeking
//   Seeking       -- restart -----------------------------------------------> Playing, then the
//                    end flag read there decides as above
//   Seeking       -- refused (mpv: "Cannot seek", or the command failed) --> where it stood
//                    before the seek (Ended / StoppedShort / Playing)
//   Seeking       -- the bound passes while mpv still seeks ---------------> Seeking (slow, not
//                    refused: the end is not taken again)
//   Seeking       -- the bound passes and mpv seeks no more ---------------> as refused
//   Ended         -- a seek from there refused --------------------------> the engine loads
//                    the file again at the target (a reopen: load)
//   Ended         -- the viewer's play (a seek to the start) --------------> Seeking
//   Ended         -- the cache tells late that the length is a cut's ------> StoppedShort,
//                    unless the whole file was read there (its end stands)
//
// Whether the length is a cut copy's is learnt from the data: the cache read to the end of the
// data well before the stated size, and that data ends at the length (a container whose length
// is read from its data); or the length is far shorter than the stated size at the rate the data
// is cached at. Once learnt it holds until the next load.

#include "features/player/engine/playback_types.h"

#include <QtGlobal>

#include <optional>

namespace orvanel {

// What libmpv's stream and cache tell at one moment; fields it could not give are empty.
struct PlaybackDataSnapshot {
    // Where playback reads in the file's bytes (the cache reads ahead of it); none when nothing
    // was read where it stands.
    std::optional<qint64> readAt;
    // The size the server states for the file.
    std::optional<qint64> statedBytes;
    // The cache reached the end of the data.
    bool cacheAtEof = false;
    // Where the cached data ends, in seconds of the film.
    double cacheEndSeconds = 0;
    // Bytes the cache holds.
    qint64 cacheBytes = 0;
    // Where playback reads in the cache (seconds), and the bytes cached ahead of it up to
    // `cacheEndSeconds`: the rate the film's data comes at.
    double readerSeconds = 0;
    qint64 aheadBytes = 0;
    // The server, asked for the file's last stated byte, did not send it: the data ends before
    // the stated size, however near it the stop came.
    bool tailMissing = false;
};

// What the progress writer stores for where playback stands: the place a title closed now
// resumes from, and the share of the film watched (none while the length is unknown or only
// as far as a cut copy's data went).
struct PlaybackProgress {
    PlaybackMicros position {0};
    std::optional<double> share;
};

class PlaybackEnding {
public:
    enum class State { Playing, Seeking, Ended, StoppedShort };

    // A pause this close to the length is the end.
    static constexpr PlaybackMicros kEndMargin {1000000};
    // The end of the data this close to the length is the film's own end; further off, the
    // data was cut short. Wider than the pause's margin: a length read from a stream is an
    // estimate.
    static constexpr PlaybackMicros kOwnEndMargin {3000000};
    // Playback has moved on from where it was loaded or sought to once its position is this
    // far past that place and this far short of the length.
    static constexpr PlaybackMicros kPlayedOnStep {100000};

    void load(std::optional<PlaybackMicros> start);
    // True when an end taken before any length was known must be judged again with this one
    // (a stop the moment a file loaded, before mpv read its length).
    bool setDuration(PlaybackMicros duration);
    void setPosition(PlaybackMicros position);
    // The data as the cache sees it now: taken while it still tells where the data ended.
    void observeData(const PlaybackDataSnapshot &data);

    void seekRequested(PlaybackMicros target);
    // mpv restarted playback after a seek (or the load).
    void restarted();
    // mpv did not make the seek: the place before it stands, and so does its end.
    void seekRefused();

    // mpv reports the end of the data where it stands (its end flag, or keep-open's pause at the
    // length). Ignored while a seek is on its way; answers whether the state changed.
    bool dataEnded(const PlaybackDataSnapshot &data);
    // The data ended here and nothing in it tells a cut: dataEnded would take the stop for the
    // film's end, or for a stop short of a length the container overstates. Only the server can
    // tell such a stop from a cut in the file's last tenth.
    bool stopLooksWhole(const PlaybackDataSnapshot &data) const;
    // The viewer played: Ended is left (the engine seeks to the start).
    void viewerPlayed();

    State state() const { return m_state; }
    PlaybackMicros position() const { return m_position; }
    bool seekPending() const { return m_state == State::Seeking; }
    // Playback moved on from where the file was loaded or last sought to.
    bool playedOn() const { return m_playedOn; }
    bool atEnd() const { return m_state == State::Ended || m_state == State::StoppedShort; }
    // The film reached its own end and the viewer has not played since: it stays so while the
    // viewer seeks about after the end.
    bool playedToEnd() const { return m_endSeen && m_state != State::StoppedShort; }
    bool endedShort() const { return m_state == State::StoppedShort; }
    // The data stopped well before the size the server states for the file, wherever playback
    // stopped: a copy cut on the server, or a connection closed early. Told at the stop.
    bool dataCutShort() const { return m_state == State::StoppedShort && m_dataMissing; }
    // The known length is only as far as a cut copy's data went.
    bool lengthFromCutData() const { return m_cutLength; }
    // What to store at `position`.
    PlaybackProgress progress(PlaybackMicros position) const
    {
        return progressOf(position, m_duration, playedToEnd(), m_cutLength);
    }
    // Stopped at its own end, the whole film is watched, whatever the last position said.
    static PlaybackProgress progressOf(
        PlaybackMicros position, PlaybackMicros duration, bool playedToEnd, bool lengthFromCutData);

private:
    // The length is a cut copy's, judged from `data` where playback stands.
    bool cutLengthFrom(const PlaybackDataSnapshot &data) const;
    // A start or seek into bytes the server never sends: a stop at the length with nothing read.
    bool stopWithoutData(const PlaybackDataSnapshot &data) const;
    // At a stop: the data ended well before the stated size.
    bool dataMissingAt(const PlaybackDataSnapshot &data) const;
    // Playback stands at the length and the reader reached the stated size with the data in the
    // cache: every byte of the file was read, so its end is the film's.
    bool wholeFileReadAtLength(const PlaybackDataSnapshot &data) const;
    // Bytes cached ahead of where playback reads, up to where the cache ends.
    double bytesAhead(const PlaybackDataSnapshot &data) const;

    State m_state = State::Playing;
    State m_seekFrom = State::Playing;
    PlaybackMicros m_position {0};
    PlaybackMicros m_duration {0};
    PlaybackMicros m_playFrom {0};
    bool m_playedOn = false;
    bool m_cutLength = false;
    bool m_endSeen = false;
    bool m_dataMissing = false;
    bool m_endWithoutLength = false;
    // The whole file was read with playback at its length: no later read of the cache makes
    // that a cut.
    bool m_wholeFileRead = false;
};

} // namespace orvanel
