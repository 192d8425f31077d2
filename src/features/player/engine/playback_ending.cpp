#include "features/player/engine/playback_ending.h"

#include <algorithm>

namespace orvanel {

namespace {

// Data that ends more than a tenth of the stated size before the file's stated end was cut.
constexpr qint64 kCutShareOfStatedSize = 10;
// A length this far below what the stated size lasts at the rate the data is cached at is a cut
// copy's length. Wide: a film's bit rate varies from scene to scene, and the cache counts its
// own overhead with the data.
constexpr double kCutLengthShareOfRate = 0.6;
// The rate is judged from this much data at least.
constexpr double kRateSeconds = 2.0;
constexpr qint64 kRateBytes = 65536;
// Shorter spans of cached data tell no rate.
constexpr double kMinimumSpanSeconds = 0.2;
// The reader this close to the stated size has read the whole file (a container's last bytes
// may hold no frame): a hundredth of it at most, so that a small file cut near its end is
// still a cut.
constexpr qint64 kWholeReadSlackBytes = 65536;
constexpr qint64 kWholeReadShareOfStatedSize = 100;

double seconds(PlaybackMicros value)
{
    return static_cast<double>(value.count()) / 1e6;
}

} // namespace

void PlaybackEnding::load(std::optional<PlaybackMicros> start)
{
    m_dataMissing = false;
    m_endWithoutLength = false;
    m_state = State::Playing;
    m_seekFrom = State::Playing;
    m_playFrom = start.value_or(PlaybackMicros {0});
    m_playedOn = false;
    m_cutLength = false;
    m_endSeen = false;
    m_wholeFileRead = false;
}

bool PlaybackEnding::setDuration(PlaybackMicros duration)
{
    m_duration = duration;
    if (!m_endWithoutLength || duration <= PlaybackMicros {0})
        return false;
    m_endWithoutLength = false;
    if (m_state == State::Ended)
        m_state = State::Playing;
    return m_state == State::Playing;
}

void PlaybackEnding::setPosition(PlaybackMicros position)
{
    // Strictly between where it started and the length: mpv puts its position at the length
    // when it stops there without a frame.
    if (position > m_playFrom + kPlayedOnStep
        && (m_duration <= PlaybackMicros {0} || position < m_duration - kPlayedOnStep))
        m_playedOn = true;
    m_position = position;
}

void PlaybackEnding::observeData(const PlaybackDataSnapshot &data)
{
    if (m_duration <= PlaybackMicros {0})
        return;
    // Past the length, mpv's step back to the last frame reads the cache again: what it tells
    // then is no cut once the whole file was read.
    if (!m_wholeFileRead && wholeFileReadAtLength(data)) {
        m_wholeFileRead = true;
        m_cutLength = false;
    }
    if (m_cutLength || m_wholeFileRead)
        return;
    m_cutLength = cutLengthFrom(data);
    // The cache told late that the data stopped at a cut: the stop taken for the end is that cut.
    if (m_cutLength && m_state == State::Ended) {
        m_state = State::StoppedShort;
        m_endSeen = false;
    }
}

void PlaybackEnding::seekRequested(PlaybackMicros target)
{
    if (m_state != State::Seeking)
        m_seekFrom = m_state;
    m_state = State::Seeking;
    m_playFrom = target;
    m_playedOn = false;
}

void PlaybackEnding::restarted()
{
    if (m_state == State::Seeking)
        m_state = State::Playing;
}

void PlaybackEnding::seekRefused()
{
    if (m_state == State::Seeking)
        m_state = m_seekFrom;
}

bool PlaybackEnding::dataEnded(const PlaybackDataSnapshot &data)
{
    if (m_state != State::Playing)
        return false;
    const bool known = m_duration > PlaybackMicros {0};
    // Without a known length (live) it is neither the end nor short of it.
    if (!known) {
        m_state = State::Ended;
        m_endWithoutLength = true;
        return true;
    }
    // Read to its last byte at the length, whatever the cache's rate said before.
    if (wholeFileReadAtLength(data)) {
        m_wholeFileRead = true;
        m_cutLength = false;
    }
    if (!m_cutLength && !m_wholeFileRead) {
        m_cutLength = stopWithoutData(data) || cutLengthFrom(data);
    }
    m_dataMissing = m_cutLength || dataMissingAt(data);
    const bool ownEnd = m_position >= m_duration - kOwnEndMargin && !m_dataMissing;
    m_state = ownEnd ? State::Ended : State::StoppedShort;
    m_endSeen = m_endSeen || ownEnd;
    return true;
}

bool PlaybackEnding::stopLooksWhole(const PlaybackDataSnapshot &data) const
{
    if (m_state != State::Playing || m_duration <= PlaybackMicros {0} || m_cutLength)
        return false;
    return !stopWithoutData(data) && !cutLengthFrom(data) && !dataMissingAt(data);
}

void PlaybackEnding::viewerPlayed()
{
    m_endSeen = false;
}

PlaybackProgress PlaybackEnding::progressOf(
    PlaybackMicros position, PlaybackMicros duration, bool playedToEnd, bool lengthFromCutData)
{
    if (duration <= PlaybackMicros {0})
        return {position, std::nullopt};
    if (playedToEnd)
        return {std::max(duration, position), 1.0};
    if (lengthFromCutData)
        return {position, std::nullopt};
    return {position, std::clamp(seconds(position) / seconds(duration), 0.0, 1.0)};
}

bool PlaybackEnding::cutLengthFrom(const PlaybackDataSnapshot &data) const
{
    if (!data.readAt || !data.statedBytes || *data.statedBytes <= 0)
        return false;
    const qint64 at = *data.readAt;
    const qint64 stated = *data.statedBytes;
    const double length = seconds(m_duration);
    // Early on: the stated size lasts far longer, at the rate the data is cached at, than the
    // length.
    const double span = data.cacheEndSeconds - data.readerSeconds;
    if (span >= kRateSeconds && data.aheadBytes >= kRateBytes) {
        const double rate = static_cast<double>(data.aheadBytes) / span;
        if (length < kCutLengthShareOfRate * static_cast<double>(stated) / rate)
            return true;
    }
    // The data went (nearly) as far as the file states: whatever its length, it is the file's.
    if (static_cast<double>(stated - at) - bytesAhead(data) <= static_cast<double>(stated / kCutShareOfStatedSize))
        return false;
    // Still reading: the rest may yet come.
    if (!data.cacheAtEof)
        return false;
    // The reader stands where the data ended only while playback is near it: taken back from
    // the end, it reads the file again from there.
    if (seconds(m_position) < data.cacheEndSeconds - seconds(kOwnEndMargin))
        return false;
    // Its data ended there, and the length reaches no further: the length is the cut's.
    return data.cacheEndSeconds > 0 && data.cacheEndSeconds >= length - seconds(kOwnEndMargin);
}

double PlaybackEnding::bytesAhead(const PlaybackDataSnapshot &data) const
{
    // The stream's position is where playback reads; the cache holds data beyond it, up to
    // where the data ends, at the rate it came in.
    const double span = data.cacheEndSeconds - data.readerSeconds;
    if (span <= kMinimumSpanSeconds || data.aheadBytes <= 0)
        return 0.0;
    return static_cast<double>(data.aheadBytes) / span * std::max(0.0, data.cacheEndSeconds - seconds(m_position));
}

bool PlaybackEnding::dataMissingAt(const PlaybackDataSnapshot &data) const
{
    if (data.tailMissing)
        return true;
    if (!data.statedBytes || *data.statedBytes <= 0)
        return false;
    const qint64 stated = *data.statedBytes;
    // Nothing read where it stands, nothing cached, and no playing on from where it started or
    // was sought to, short of the length itself: nothing of the film was sent there.
    if (!data.readAt)
        return !m_playedOn && data.cacheBytes == 0 && m_position < m_duration - kPlayedOnStep;
    // Where the data ended, as far as playback read and the cache holds.
    const double dataEnd = static_cast<double>(*data.readAt) + bytesAhead(data);
    return static_cast<double>(stated) - dataEnd > static_cast<double>(stated / kCutShareOfStatedSize);
}

bool PlaybackEnding::wholeFileReadAtLength(const PlaybackDataSnapshot &data) const
{
    if (m_position < m_duration - kOwnEndMargin || !data.readAt || !data.statedBytes || *data.statedBytes <= 0)
        return false;
    // A seek into bytes never sent moves the reader without reading: the cache holds the data read.
    const qint64 slack = std::min(kWholeReadSlackBytes, *data.statedBytes / kWholeReadShareOfStatedSize);
    return data.cacheAtEof && data.cacheBytes > 0 && *data.statedBytes - *data.readAt <= slack;
}

bool PlaybackEnding::stopWithoutData(const PlaybackDataSnapshot &data) const
{
    if (m_playedOn || m_position < m_duration - kOwnEndMargin)
        return false;
    // Data was read where it stands: where that data ended decides.
    if (data.readAt || !data.statedBytes || *data.statedBytes <= 0)
        return false;
    // A start or seek into bytes the server never sends: mpv stops at the length it read from
    // the copy's data without playing on, without a byte read there and without its reader
    // reaching the end. (At a real end, after playing on, mpv's own step back to the last frame
    // empties its cache too.)
    return !data.cacheAtEof && data.cacheBytes == 0;
}

} // namespace orvanel
