#include "features/player/engine/mpv_playback_engine.h"

#include "core/observability/telemetry_scrubber.h"
#include "core/utils/async.h"
#include "core/utils/http_client.h"
#include "features/player/engine/mpv_node.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <mpv/client.h>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcPlaybackEngine, "orvanel.player.engine")

namespace orvanel {

namespace {

// Observed properties, each with the id its change events carry.
enum class Observed : quint64 {
    Pause = 1,
    TimePos,
    Duration,
    PlaylistPlayingPos,
    Volume,
    Speed,
    CoreIdle,
    PausedForCache,
    DemuxerCacheTime,
    CacheBufferingState,
    AudioParams,
    AudioBitrate,
    AudioDevice,
    AudioDeviceList,
    VideoParams,
    TrackList,
    EofReached,
    IdleActive,
    SubText,
    SecondarySubText,
    Width,
    Height,
    Seeking,
};

struct ObservedProperty {
    Observed id;
    const char *name;
    mpv_format format;
};

constexpr ObservedProperty kObserved[] = {
    {Observed::Pause, "pause", MPV_FORMAT_FLAG},
    {Observed::TimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {Observed::Duration, "duration", MPV_FORMAT_DOUBLE},
    {Observed::PlaylistPlayingPos, "playlist-playing-pos", MPV_FORMAT_INT64},
    {Observed::Volume, "volume", MPV_FORMAT_DOUBLE},
    {Observed::Speed, "speed", MPV_FORMAT_DOUBLE},
    {Observed::CoreIdle, "core-idle", MPV_FORMAT_FLAG},
    {Observed::PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {Observed::DemuxerCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE},
    {Observed::CacheBufferingState, "cache-buffering-state", MPV_FORMAT_INT64},
    {Observed::AudioParams, "audio-params", MPV_FORMAT_NODE},
    {Observed::AudioBitrate, "audio-bitrate", MPV_FORMAT_DOUBLE},
    {Observed::AudioDevice, "audio-device", MPV_FORMAT_STRING},
    {Observed::AudioDeviceList, "audio-device-list", MPV_FORMAT_NODE},
    {Observed::VideoParams, "video-params", MPV_FORMAT_NODE},
    {Observed::TrackList, "track-list", MPV_FORMAT_NODE},
    {Observed::EofReached, "eof-reached", MPV_FORMAT_FLAG},
    {Observed::IdleActive, "idle-active", MPV_FORMAT_FLAG},
    {Observed::SubText, "sub-text", MPV_FORMAT_STRING},
    {Observed::SecondarySubText, "secondary-sub-text", MPV_FORMAT_STRING},
    {Observed::Width, "width", MPV_FORMAT_INT64},
    {Observed::Height, "height", MPV_FORMAT_INT64},
    {Observed::Seeking, "seeking", MPV_FORMAT_FLAG},
};

// Hook ids live above the property ids.
enum class Hook : quint64 { Load = 1000, Unload, Preloaded };

constexpr qint64 kLiveBufferBytes = 33554432; // 32 MiB
constexpr PlaybackMicros kEndMargin = PlaybackEnding::kEndMargin;
constexpr PlaybackMicros kOwnEndMargin = PlaybackEnding::kOwnEndMargin;
// How long a failed load waits for the log lines that explain it.
constexpr std::chrono::milliseconds kLoadFailureLogGrace {150};
// A seek that has not restarted playback by then, and that mpv no longer works on, was not
// made (mpv refuses some without a word): the news of the end is taken again. One mpv still
// works on is slow (a server that takes its time to answer a range): the bound waits again.
constexpr std::chrono::milliseconds kSeekRestartBound {2000};
// A seek or a start mpv is still at work on after this long is no longer a mere wait: its
// network timeout has passed.
constexpr qint64 kSlowSeekLimitMs = 20000;
// The data is looked at for a cut copy's length once per this much playback, and at every
// position near the length.
constexpr PlaybackMicros kDataLookStep {1000000};

// Error texts may carry stream URLs with credentials in them.
QString scrubbed(const QString &text)
{
    return scrubSensitiveText(text);
}

} // namespace

struct MpvPlaybackEngine::LoadWait {
    std::coroutine_handle<> waiting;
    bool settled = false;
    bool loaded = false;
    bool closed = false; // disposed while loading
    QString error;
    // Error lines libmpv logged while the file loaded (the HTTP status among them).
    QStringList log;

    struct Awaiter {
        std::shared_ptr<LoadWait> wait;
        bool await_ready() const noexcept { return wait->settled; }
        void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiting = h; }
        void await_resume() const noexcept { }
    };
};

namespace {

bool isNetworkStreamUrl(const QUrl &url)
{
    static const QStringList schemes {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtmp"),
        QStringLiteral("rtsp"), QStringLiteral("rtp"), QStringLiteral("udp")};
    return url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme().toLower());
}

} // namespace

MpvPlaybackEngine::MpvPlaybackEngine(const MpvPlaybackEngineConfig &config, QObject *parent)
    : PlaybackEngine(parent), m_config(config), m_handle(createMpvHandle())
{
    if (!m_handle)
        throw PlaybackEngineError(QStringLiteral("The video player could not start"));
    mpv_handle *h = m_handle.get();

    const QByteArray bufferBytes = QByteArray::number(m_config.bufferBytes.value_or(kLiveBufferBytes));
    const QByteArray demuxerOptions = mpvDemuxerLavfOptions(false).toUtf8();
    // vid=no and vo=null until the video output below is chosen.
    const std::pair<const char *, QByteArray> options[] = {
        {"vid", "no"},
        {"vo", "null"},
        {"idle", "yes"},
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"audio-display", "no"},
        {"network-timeout", "5"},
        {"scale", "bilinear"},
        {"dscale", "bilinear"},
        {"dither", "no"},
        {"cache", "yes"},
        {"cache-on-disk", "yes"},
        {"hr-seek", "yes"},
        {"hr-seek-framedrop", "no"},
        {"correct-downscaling", "no"},
        {"linear-downscaling", "no"},
        {"sigmoid-upscaling", "no"},
        {"hdr-compute-peak", "no"},
        {"subs-fallback", "yes"},
        {"subs-with-matching-audio", "yes"},
        {"osc", "no"},
        {"osd-level", "0"},
        {"sub-ass", "no"},
        {"sub-visibility", "no"},
        {"secondary-sub-visibility", "no"},
        {"demuxer-lavf-o", demuxerOptions},
        {"demuxer-max-bytes", bufferBytes},
        {"demuxer-max-back-bytes", bufferBytes},
        // Without a sound device the end of a file would otherwise be reported as an audio failure.
        {"audio-fallback-to-null", "yes"},
        // No hardware decoder exists on most machines; software decoding needs no interop.
        {"gpu-hwdec-interop", "no"},
    };
    for (const auto &[name, value] : options) {
        const int rc = mpv_set_option_string(h, name, value.constData());
        if (rc < 0)
            qCDebug(lcPlaybackEngine) << "[PLAYBACK] option refused:" << name << mpv_error_string(rc);
    }
    if (!m_config.audioOutput.isEmpty())
        mpv_set_option_string(h, "ao", m_config.audioOutput.toUtf8().constData());

    if (const int rc = mpv_initialize(h); rc < 0) {
        m_handle.reset();
        throw PlaybackEngineError(
            QStringLiteral("The video player could not start: ") + QString::fromUtf8(mpv_error_string(rc)));
    }
    // Down to "v": libmpv passes FFmpeg's warnings on (the HTTP status of a failed load is
    // one) only at that verbosity. Only errors are reported as such.
    mpv_request_log_messages(h, "v");
    for (const auto &property : kObserved)
        mpv_observe_property(h, static_cast<quint64>(property.id), property.name, property.format);
    mpv_hook_add(h, static_cast<quint64>(Hook::Load), "on_load", 0);
    mpv_hook_add(h, static_cast<quint64>(Hook::Unload), "on_unload", 0);
    mpv_hook_add(h, static_cast<quint64>(Hook::Preloaded), "on_preloaded", 0);
    mpv_set_wakeup_callback(h, &MpvPlaybackEngine::onWakeup, this);
    // Events queued before the callback existed would otherwise wait for the next one.
    onWakeup(this);

    // The video output: the render API draws into the player screen, so it must be chosen
    // before the first load or libmpv opens a window of its own.
    setPropertyText("vo", m_config.videoOutput.toUtf8());
    setPropertyText("hwdec", "auto-safe");
    // The render API's output cannot start before a surface has made its render context: a
    // load that comes first would lose its video for good. The surface selects the video
    // track once its context exists (PlaybackVideoItem).
    setPropertyText("vid", m_config.videoOutput == QLatin1String("libmpv") ? "no" : "auto");

    applyNetworkOptions();
}

MpvPlaybackEngine::~MpvPlaybackEngine()
{
    dispose();
}

void MpvPlaybackEngine::onWakeup(void *context)
{
    // Called on any libmpv thread: only queue one drain on the engine's own thread.
    auto *self = static_cast<MpvPlaybackEngine *>(context);
    if (self->m_drainQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        self, [self] { self->drainEvents(); }, Qt::QueuedConnection);
}

void MpvPlaybackEngine::applyNetworkOptions()
{
    // Failures here are ignored: the engine plays with the options it has. They are set
    // synchronously, so they are in force before any open can start.
    setPropertyText("network-timeout", "15");
    setPropertyText("stream-lavf-o", m_config.live ? kLiveStreamLavfOptions : kOnDemandStreamLavfOptions);
}

namespace {

// The status of a GET of `url`, read from the head only (the body is never read); none when
// the server cannot be reached or answers below 400.
QCoro::Task<std::optional<int>> probeHttpStatus(QUrl url)
{
    auto client = std::make_unique<HttpClient>();
    HttpRequestOptions options;
    options.url = url;
    options.connectTimeout = Millis(5000);
    options.receiveTimeout = Millis(5000);
    options.throwOnErrorStatus = false;
    options.onHead = [](const HttpResponse &) { return false; };
    try {
        auto send = client->send(std::move(options));
        const HttpResponse head = co_await std::move(send);
        if (head.status >= 400)
            co_return head.status;
    } catch (...) {
        // Unreachable or refused: the load's own reason stands.
    }
    co_return std::nullopt;
}

// Whether the server sends the file's last stated byte; none when it cannot tell (no answer,
// or it ignores ranges and would send the whole file).
QCoro::Task<std::optional<bool>> lastByteSent(QUrl url, qint64 statedBytes)
{
    auto client = std::make_unique<HttpClient>();
    HttpRequestOptions options;
    options.url = url;
    const QByteArray last = QByteArray::number(statedBytes - 1);
    options.setHeader("Range", "bytes=" + last + '-' + last);
    options.connectTimeout = Millis(5000);
    options.receiveTimeout = Millis(5000);
    options.throwOnErrorStatus = false;
    const auto status = std::make_shared<int>(0);
    options.onHead = [status](const HttpResponse &head) {
        *status = head.status;
        return head.status == 206;
    };
    try {
        auto send = client->send(std::move(options));
        const HttpResponse answer = co_await std::move(send);
        // The file is shorter than it states.
        if (answer.status == 416)
            co_return false;
        if (answer.status == 206)
            co_return !answer.body.isEmpty();
    } catch (...) {
        // The head promised the byte, then the connection closed without it.
        if (*status == 206)
            co_return false;
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<> MpvPlaybackEngine::open(QUrl url, std::optional<PlaybackMicros> start, PlaybackSourceKind kind)
{
    ensureAlive("open");
    const bool local = kind == PlaybackSourceKind::DownloadedFile;
    if (local ? !(url.isLocalFile() && !url.toLocalFile().isEmpty()) : !isNetworkStreamUrl(url))
        throw PlaybackEngineError(QStringLiteral("This stream address cannot be played"));

    setHdrInfo(PlaybackHdrInfo {false});
    m_start = start;
    // Chosen per open: a provider's playlist must never make the player read local files.
    setPropertyText("demuxer-lavf-o", mpvDemuxerLavfOptions(local).toUtf8());

    const QByteArray target = local ? url.toLocalFile().toUtf8() : url.toString(QUrl::FullyEncoded).toUtf8();
    m_loaded = target;
    const char *args[] = {"loadfile", target.constData(), "replace", nullptr};
    if (const int rc = mpv_command(m_handle.get(), args); rc < 0)
        throw PlaybackEngineError(
            QStringLiteral("The stream could not be loaded: ") + QString::fromUtf8(mpv_error_string(rc)));
    setPropertyText("pause", "no");

    // loadfile only queues the load: the open completes when the file has loaded, and a load
    // that fails (a 404, a refused connection, unreadable data) fails the open.
    auto wait = std::make_shared<LoadWait>();
    m_loadWait = wait;
    // The application's close ends the wait: the file may never load, and the engine is about
    // to go.
    const ClosingWake closing([wait] {
        if (wait->settled)
            return;
        wait->settled = true;
        wait->closed = true;
        if (const std::coroutine_handle<> waiting = std::exchange(wait->waiting, {}))
            resumeLater(waiting);
    });
    // Named: g++ 12 may destroy a temporary of a co_await operand twice.
    LoadWait::Awaiter loaded {wait};
    co_await loaded;
    if (wait->loaded)
        co_return;
    throwIfClosing();
    // FFmpeg's own lines reach only one libmpv instance of the process, so the HTTP status of
    // a failed load is asked of the server itself. The engine may be gone by now: only the
    // frame's own values are used.
    QString error = wait->error;
    if (!wait->closed && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))) {
        auto probe = probeHttpStatus(url);
        if (const std::optional<int> status = co_await std::move(probe))
            error = QStringLiteral("HTTP error %1. ").arg(*status) + error;
    }
    throw PlaybackEngineError(error);
}

void MpvPlaybackEngine::play()
{
    ensureAlive("play");
    m_ending.viewerPlayed();
    setPropertyText("pause", "no");
}

void MpvPlaybackEngine::pause()
{
    ensureAlive("pause");
    m_pauseAsked = true;
    setPropertyText("pause", "yes");
}

void MpvPlaybackEngine::playOrPause()
{
    ensureAlive("playOrPause");
    // Stopped at the end (or sought back from it), the toggle always plays on.
    m_ending.viewerPlayed();
    if (m_eofReached) {
        setEofReached(false);
        seekCommand("0");
    }
    // The idle change this causes is the viewer's toggle, not a stall.
    m_skipNextCoreIdle = true;
    m_pauseAsked = !m_paused;
    command({"cycle", "pause"});
}

void MpvPlaybackEngine::seek(PlaybackMicros position)
{
    ensureAlive("seek");
    // A seek leaves the end; mpv reports the end again if it lands there. mpv clears its own
    // flag only once the seek is done, so a toggle in between would restart at 0.
    setEofReached(false);
    const QByteArray seconds = QByteArray::number(static_cast<double>(position.count()) / 1e6, 'f', 4);
    seekCommand(seconds);
}

void MpvPlaybackEngine::reloadAt(PlaybackMicros position)
{
    qCDebug(lcPlaybackEngine) << "[PLAYBACK] loading again at" << position.count();
    m_start = position;
    const char *args[] = {"loadfile", m_loaded.constData(), "replace", nullptr};
    if (const int rc = mpv_command(m_handle.get(), args); rc < 0) {
        qCDebug(lcPlaybackEngine) << "[PLAYBACK] reload refused:" << mpv_error_string(rc);
        return;
    }
    // The viewer left the end: it plays from there. Paused as the end left it, mpv would stand
    // still while the load tells it plays.
    setPropertyText("pause", "no");
}

void MpvPlaybackEngine::seekCommand(const QByteArray &seconds)
{
    m_seekTarget = playbackMicrosFromSeconds(seconds.toDouble());
    m_ending.seekRequested(m_seekTarget);
    // A stop held for the server's answer is left: where the seek lands decides anew.
    m_endHeld = false;
    m_waitingSince.start();
    if (!command({"seek", seconds.constData(), "absolute"})) {
        seekEndedWithoutRestart(true);
        return;
    }
    if (!m_seekBound) {
        m_seekBound = new QTimer(this);
        m_seekBound->setSingleShot(true);
        connect(m_seekBound, &QTimer::timeout, this, [this] { seekEndedWithoutRestart(false); });
    }
    m_seekBound->start(kSeekRestartBound);
}

void MpvPlaybackEngine::seekEndedWithoutRestart(bool refused)
{
    if (!m_ending.seekPending() || !m_handle)
        return;
    // Still at work on it: a slow seek, not one refused. Its restart ends the wait.
    int seeking = 0;
    if (!refused && m_waitingSince.isValid() && m_waitingSince.elapsed() < kSlowSeekLimitMs
        && mpv_get_property(m_handle.get(), "seeking", MPV_FORMAT_FLAG, &seeking) >= 0 && seeking) {
        m_seekBound->start(kSeekRestartBound);
        return;
    }
    m_ending.seekRefused();
    clearSeekPending();
    m_waitingSince.invalidate();
    // From the film's own end, a seek mpv cannot make (a server without ranges, little kept
    // behind) would leave the viewer there for good: the file is loaded again at the target
    // (from its start, when the source cannot seek at all).
    if (m_ending.state() == PlaybackEnding::State::Ended && m_seekTarget < m_duration - kEndMargin
        && !m_loaded.isEmpty()) {
        reloadAt(m_seekTarget);
        return;
    }
    // Back where it stood before the seek: at an end, it is that end still.
    if (m_ending.atEnd())
        setEofReached(true);
    // The end met while the seek was pending was ignored: it stands if mpv still reports it.
    takeEndIfReached();
}

void MpvPlaybackEngine::clearSeekPending()
{
    if (m_seekBound)
        m_seekBound->stop();
}

void MpvPlaybackEngine::takeEndIfReached()
{
    int eof = 0;
    if (!m_eofReached && mpv_get_property(m_handle.get(), "eof-reached", MPV_FORMAT_FLAG, &eof) >= 0 && eof)
        reachEnd();
}

void MpvPlaybackEngine::setVolume(double volume)
{
    ensureAlive("setVolume");
    mpv_set_property(m_handle.get(), "volume", MPV_FORMAT_DOUBLE, &volume);
}

void MpvPlaybackEngine::setAudioTrack(const PlaybackTrack &track)
{
    ensureAlive("setAudioTrack");
    setPropertyText("aid", track.id.toUtf8());
}

void MpvPlaybackEngine::setSubtitleTrack(const std::optional<PlaybackTrack> &track)
{
    ensureAlive("setSubtitleTrack");
    setPropertyText("sid", track ? track->id.toUtf8() : QByteArray("no"));
}

QCoro::Task<bool> MpvPlaybackEngine::resyncToLiveEdge()
{
    co_return false;
}

void MpvPlaybackEngine::dispose()
{
    if (!m_handle)
        return;
    // No callback may reach this object once the handle is released; the renderer may keep
    // the core alive a little longer, silent and stopped.
    mpv_set_wakeup_callback(m_handle.get(), nullptr, nullptr);
    const char *stop[] = {"stop", nullptr};
    mpv_command(m_handle.get(), stop);
    m_handle.reset();
    if (m_loadWait)
        m_loadWait->closed = true;
    settleLoad(false, QStringLiteral("The player was closed before the stream opened"));
    Q_EMIT handleReleased();
}

void MpvPlaybackEngine::settleLoad(bool loaded, const QString &error)
{
    const std::shared_ptr<LoadWait> wait = std::exchange(m_loadWait, {});
    if (!wait)
        return;
    wait->settled = true;
    wait->loaded = loaded;
    if (!loaded) {
        // What libmpv logged says why (an HTTP status, a refused connection); its end reason
        // alone only says that loading failed.
        QStringList parts = wait->log;
        if (!error.isEmpty())
            parts.append(error);
        wait->error = parts.join(QLatin1Char(' '));
    }
    if (const std::coroutine_handle<> waiting = std::exchange(wait->waiting, {}))
        resumeLater(waiting);
}

void MpvPlaybackEngine::ensureAlive(const char *operation) const
{
    if (!m_handle)
        throw PlaybackEngineError(QStringLiteral("The player was closed before %1").arg(QLatin1String(operation)));
}

bool MpvPlaybackEngine::command(std::initializer_list<const char *> args)
{
    std::vector<const char *> argv(args);
    argv.push_back(nullptr);
    if (const int rc = mpv_command(m_handle.get(), argv.data()); rc < 0) {
        qCDebug(lcPlaybackEngine) << "[PLAYBACK] command refused:" << argv.front() << mpv_error_string(rc);
        return false;
    }
    return true;
}

void MpvPlaybackEngine::setPropertyText(const char *name, const QByteArray &value)
{
    if (const int rc = mpv_set_property_string(m_handle.get(), name, value.constData()); rc < 0)
        qCDebug(lcPlaybackEngine) << "[PLAYBACK] property refused:" << name << mpv_error_string(rc);
}

void MpvPlaybackEngine::drainEvents()
{
    m_drainQueued = false;
    QPointer<MpvPlaybackEngine> guard(this);
    // Listeners may dispose the engine from inside a signal; re-check after every event.
    while (guard && m_handle) {
        const mpv_event *event = mpv_wait_event(m_handle.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlaybackEngine::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        handlePropertyChange(event.reply_userdata, property->data, property->format);
        break;
    }
    case MPV_EVENT_START_FILE:
        clearSeekPending();
        m_waitingSince.start();
        m_ending.load(m_start);
        m_unreachableStart.reset();
        ++m_loads;
        m_tailMissing.reset();
        m_tailPending = false;
        m_endHeld = false;
        m_dataLookedAt = PlaybackMicros {-1};
        // mpv tells `seeking` only once the file has loaded: the start is a wait until then.
        m_startPending = true;
        m_seekingSince.start();
        setEofReached(false);
        setPlaying(true);
        setBuffering(true);
        break;
    case MPV_EVENT_HOOK:
        handleHook(event.reply_userdata, static_cast<const mpv_event_hook *>(event.data)->id);
        break;
    case MPV_EVENT_FILE_LOADED:
        // Loaded: the wait for its start place begins (the open waited for the load itself).
        if (m_waitingSince.isValid())
            m_waitingSince.start();
        settleLoad(true);
        break;
    case MPV_EVENT_PLAYBACK_RESTART: {
        // Frames flow again after the load or a seek, also one made while paused at the end.
        m_ending.restarted();
        m_startPending = false;
        clearSeekPending();
        setBuffering(false);
        // A seek that landed at the end: its flag may have come while the seek was on its way.
        takeEndIfReached();
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        m_startPending = false;
        const QString reason = end->reason == MPV_END_FILE_REASON_ERROR
            ? QString::fromUtf8(mpv_error_string(end->error))
            : QStringLiteral("The stream ended before it opened");
        // libmpv hands out log lines only when no event is queued, and FFmpeg's lines come from
        // other threads: the lines that say why (the HTTP status) may still be on their way.
        if (m_loadWait) {
            QTimer::singleShot(kLoadFailureLogGrace, this, [this, reason] { settleLoad(false, reason); });
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        const QString prefix = QString::fromUtf8(message->prefix);
        const QString text = QString::fromUtf8(message->text).trimmed();
        if (m_loadWait && message->log_level <= MPV_LOG_LEVEL_WARN && !text.isEmpty() && prefix != u"ytdl_hook"
            && m_loadWait->log.size() < 12)
            m_loadWait->log.append(scrubbed(text));
        if (message->log_level > MPV_LOG_LEVEL_ERROR)
            break;
        // A seek mpv cannot make (a server without ranges, a target outside the cache) brings no
        // restart.
        if (m_ending.seekPending() && isSeekRefusalMpvLogMessage(prefix, text)
            && text.startsWith(QLatin1String("Cannot seek")))
            seekEndedWithoutRestart(true);
        if (isReportedMpvLogMessage(prefix, text)) {
            const QString safe = scrubbed(text);
            qCWarning(lcPlaybackEngine).noquote() << "[PLAYBACK]" << prefix << safe;
            Q_EMIT errorOccurred(safe);
        }
        break;
    }
    default:
        break;
    }
}

void MpvPlaybackEngine::handleHook(quint64 id, quint64 hookId)
{
    mpv_handle *h = m_handle.get();
    if (id == static_cast<quint64>(Hook::Load)) {
        if (m_start) {
            const double seconds = static_cast<double>(m_start->count()) / 1e6;
            setPropertyText("start", QByteArray::number(seconds, 'f', 3));
        }
    } else if (id == static_cast<quint64>(Hook::Preloaded)) {
        // Opened, not yet started: a source that cannot seek (a server without range requests)
        // would refuse the start and play from its beginning anyway. It plays from there, and
        // says which place it could not reach, so that place is kept for the viewer.
        int seekable = 1;
        if (m_start && *m_start > PlaybackMicros {0} && mpv_get_property(h, "seekable", MPV_FORMAT_FLAG, &seekable) >= 0
            && !seekable) {
            qCDebug(lcPlaybackEngine) << "[PLAYBACK] not seekable: from the start, not" << m_start->count();
            setPropertyText("start", "none");
            m_unreachableStart = m_start;
            m_ending.load(std::nullopt);
        }
    } else if (id == static_cast<quint64>(Hook::Unload)) {
        setPropertyText("start", "none");
        setPropertyText("end", "none");
    }
    mpv_hook_continue(h, hookId);
}

void MpvPlaybackEngine::handlePropertyChange(quint64 id, const void *data, int format)
{
    const bool hasValue = format != MPV_FORMAT_NONE && data;
    const auto flag = [&] { return hasValue && format == MPV_FORMAT_FLAG && *static_cast<const int *>(data) != 0; };
    const auto number = [&]() -> std::optional<double> {
        if (hasValue && format == MPV_FORMAT_DOUBLE)
            return *static_cast<const double *>(data);
        return std::nullopt;
    };
    const auto integer = [&]() -> std::optional<qint64> {
        if (hasValue && format == MPV_FORMAT_INT64)
            return *static_cast<const int64_t *>(data);
        return std::nullopt;
    };
    const auto node = [&]() -> QVariant {
        if (hasValue && format == MPV_FORMAT_NODE)
            return mpvNodeToVariant(*static_cast<const mpv_node *>(data));
        return {};
    };

    switch (static_cast<Observed>(id)) {
    case Observed::Pause:
        if (hasValue) {
            m_paused = flag();
            // The viewer's own pause is no end, wherever the length stands (a stream that cannot
            // seek only estimates it, from what it has read so far).
            const bool viewers = std::exchange(m_pauseAsked, false) && m_paused;
            // keep-open may stop at the end without mpv ever reporting it (it steps back to
            // show the last frame first): its pause in the last second is the end.
            // Not while a seek is on its way: the position is still the old place's.
            // A live stream's length is only how far it has come: a pause there is the viewer's.
            const bool ended = m_paused && !viewers && !m_config.live && m_duration > PlaybackMicros {0}
                && m_position >= m_duration - kEndMargin && dataEndedAtLength(dataSnapshot());
            if (ended)
                setEofReached(true);
            setPlaying(!m_paused);
            // Waiting while paused (as at the end of a file) is not buffering.
            if (m_paused)
                setBuffering(false);
            if (ended)
                Q_EMIT endingChanged();
        }
        break;
    case Observed::TimePos:
        if (const auto seconds = number()) {
            const PlaybackMicros position = playbackMicrosFromSeconds(*seconds);
            // Whether the data was cut is read while mpv still tells it: near the length (its
            // cache may read the stream again once stopped), and now and then before, so that no
            // share of a cut copy's length is taken for progress.
            if (!m_ending.lengthFromCutData() && m_duration > PlaybackMicros {0}
                && (position >= m_duration - kOwnEndMargin || m_dataLookedAt < PlaybackMicros {0}
                    || position - m_dataLookedAt >= kDataLookStep || m_dataLookedAt - position >= kDataLookStep)) {
                m_dataLookedAt = position;
                const bool shortBefore = m_ending.endedShort();
                m_ending.observeData(dataSnapshot());
                // A stop taken for the end that the cache now tells was a cut.
                if (m_ending.endedShort() != shortBefore)
                    Q_EMIT endingChanged();
            }
            m_ending.setPosition(position);
            // Playback moved on from where it started or was sought to: the wait is over.
            if (m_ending.playedOn())
                m_waitingSince.invalidate();
            setPosition(position);
        }
        break;
    case Observed::Duration:
        if (const auto seconds = number()) {
            const bool judgeAgain = m_ending.setDuration(playbackMicrosFromSeconds(*seconds));
            setDuration(playbackMicrosFromSeconds(*seconds));
            // Stopped before its length was known: with it, the stop is the end or short of it.
            if (judgeAgain)
                reachEnd();
        }
        break;
    case Observed::Volume:
        if (const auto volume = number())
            setVolumeValue(*volume);
        break;
    case Observed::CoreIdle:
        if (!hasValue)
            break;
        if (m_skipNextCoreIdle) {
            m_skipNextCoreIdle = false;
            break;
        }
        setBuffering(flag() && !m_paused);
        break;
    case Observed::PausedForCache:
        if (hasValue)
            setBuffering(flag());
        break;
    case Observed::Seeking:
        // mpv's own flag: from a seek or a load until playback restarts there.
        // Unavailable while no file plays.
        if (flag() != m_mpvSeeking) {
            m_mpvSeeking = flag();
            if (m_mpvSeeking)
                m_seekingSince.start();
        }
        break;
    case Observed::EofReached:
        // Only the arrival at the end is taken from mpv: its flag also drops while it steps
        // back to show the last frame, still at the end. The end is left by a seek or a load.
        // A seek of ours has left the end that mpv found before it; if the seek lands at the end,
        // mpv reports it again once playback restarts there.
        if (flag())
            reachEnd();
        break;
    case Observed::TrackList:
        m_trackList = node().toList();
        wireTracks();
        break;
    case Observed::VideoParams:
        m_videoParamsNode = node().toMap();
        publishVideoParams();
        break;
    case Observed::Width:
        m_width = integer();
        publishVideoParams();
        break;
    case Observed::Height:
        m_height = integer();
        publishVideoParams();
        break;
    case Observed::SubText: {
        const QString text = hasValue && format == MPV_FORMAT_STRING
            ? QString::fromUtf8(*static_cast<char *const *>(data))
            : QString();
        if (text != m_subtitleText) {
            m_subtitleText = text;
            Q_EMIT subtitleTextChanged(m_subtitleText);
        }
        break;
    }
    default:
        break;
    }
}

void MpvPlaybackEngine::wireTracks()
{
    const int generation = ++m_tracksGeneration;
    // The observed node lacks nothing, but the forced flags are read from the JSON form of the
    // list so a list libmpv cannot give us yields no flags rather than wrong ones.
    ForcedSubtitleFlags flags;
    if (const auto json = mpvPropertyText(m_handle.get(), "track-list"))
        flags = forcedSubtitleFlagsFromJson(*json);
    if (generation != m_tracksGeneration || !m_handle)
        return;
    m_forcedSubtitleFlags = flags;
    // At the end only the automatic and off entries are offered, even when the list changes.
    m_tracks = m_eofReached ? PlaybackTracks {} : playbackTracksFrom(m_trackList, m_forcedSubtitleFlags);
    Q_EMIT tracksChanged(m_tracks);
    setSelection(playbackSelectionFrom(m_trackList, m_forcedSubtitleFlags));
}

void MpvPlaybackEngine::publishVideoParams()
{
    m_videoParams = playbackVideoParamsFrom(m_width, m_height, m_videoParamsNode);
    Q_EMIT videoParamsChanged(m_videoParams);
    setHdrInfo(playbackHdrInfoFrom(m_videoParamsNode));
}

void MpvPlaybackEngine::reachEnd()
{
    // Settled before anything is told, so the listeners of the stop see why it stopped. News
    // of the end while a seek of ours is on its way is the old place's.
    const PlaybackDataSnapshot data = dataSnapshot();
    const bool changed = dataEndedAtLength(data);
    if (m_endHeld) {
        // Held where it stopped, neither the end nor short of it, until the server answers.
        setPropertyText("pause", "yes");
        setPlaying(false);
        setBuffering(false);
        return;
    }
    qCDebug(lcPlaybackEngine) << "[PLAYBACK] end of data at" << m_position.count() << "of" << m_duration.count()
                              << "read" << data.readAt.value_or(-1) << "of" << data.statedBytes.value_or(-1) << "eof"
                              << data.cacheAtEof << "cache end" << data.cacheEndSeconds << "bytes" << data.cacheBytes
                              << "reader" << data.readerSeconds << "ahead" << data.aheadBytes << "state"
                              << int(m_ending.state()) << "cut" << m_ending.lengthFromCutData();
    if (!changed)
        return;
    // keep-open pauses only once the sound has drained, and never when a seek comes first:
    // until then mpv plays on while the engine reports the end, and a toggle would pause it.
    // Pausing here keeps mpv's state the one reported.
    setPropertyText("pause", "yes");
    setEofReached(true);
    setPlaying(false);
    setBuffering(false);
    Q_EMIT endingChanged();
}

PlaybackDataSnapshot MpvPlaybackEngine::dataSnapshot() const
{
    PlaybackDataSnapshot data;
    if (!m_handle)
        return data;
    mpv_handle *h = m_handle.get();
    int64_t value = 0;
    if (mpv_get_property(h, "stream-pos", MPV_FORMAT_INT64, &value) >= 0)
        data.readAt = value;
    if (mpv_get_property(h, "stream-end", MPV_FORMAT_INT64, &value) >= 0 && value > 0)
        data.statedBytes = value;
    mpv_node node;
    if (mpv_get_property(h, "demuxer-cache-state", MPV_FORMAT_NODE, &node) < 0)
        return data;
    const QVariantMap cache = mpvNodeToVariant(node).toMap();
    mpv_free_node_contents(&node);
    data.cacheAtEof = cache.value(QStringLiteral("eof")).toBool();
    data.cacheEndSeconds = cache.value(QStringLiteral("cache-end")).toDouble();
    data.cacheBytes = cache.value(QStringLiteral("total-bytes")).toLongLong();
    data.readerSeconds = cache.value(QStringLiteral("reader-pts")).toDouble();
    data.aheadBytes = cache.value(QStringLiteral("fw-bytes")).toLongLong();
    data.tailMissing = m_tailMissing.value_or(false);
    return data;
}

bool MpvPlaybackEngine::dataEndedAtLength(const PlaybackDataSnapshot &data)
{
    if (m_tailPending || askTailFirst(data)) {
        m_endHeld = true;
        return false;
    }
    return m_ending.dataEnded(data);
}

bool MpvPlaybackEngine::askTailFirst(const PlaybackDataSnapshot &data)
{
    if (m_tailMissing || m_tailPending || !data.statedBytes || *data.statedBytes < 2 || !m_ending.stopLooksWhole(data))
        return false;
    const QUrl url = QUrl::fromEncoded(m_loaded);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    m_tailPending = true;
    runDetached(checkTail(url, *data.statedBytes, m_loads), QStringLiteral("playback tail check"));
    return true;
}

QCoro::Task<> MpvPlaybackEngine::checkTail(QUrl url, qint64 statedBytes, int load)
{
    const QPointer<MpvPlaybackEngine> self(this);
    auto ask = lastByteSent(url, statedBytes);
    const std::optional<bool> sent = co_await std::move(ask);
    if (!self || !m_handle || load != m_loads)
        co_return;
    m_tailPending = false;
    m_tailMissing = sent.has_value() && !*sent;
    qCDebug(lcPlaybackEngine) << "[PLAYBACK] last byte of" << statedBytes
                              << (sent ? (*sent ? "sent" : "missing") : "unknown");
    if (std::exchange(m_endHeld, false))
        reachEnd();
}

void MpvPlaybackEngine::refreshEnding() const
{
    if (!m_eofReached || m_ending.lengthFromCutData() || m_duration <= PlaybackMicros {0})
        return;
    const bool shortBefore = m_ending.endedShort();
    m_ending.observeData(dataSnapshot());
    if (m_ending.endedShort() != shortBefore)
        publishEndingLater();
}

void MpvPlaybackEngine::publishEndingLater() const
{
    const QPointer<MpvPlaybackEngine> self(const_cast<MpvPlaybackEngine *>(this));
    QMetaObject::invokeMethod(
        self.data(),
        [self] {
            if (self && !self->isDisposed())
                Q_EMIT self->endingChanged();
        },
        Qt::QueuedConnection);
}

bool MpvPlaybackEngine::seeking() const
{
    // Until playback restarted after a load or a seek (mpv's own flag), not for a fixed time: a
    // wait after the restart is a stall. Stopped at an end, nothing is on its way.
    return (m_mpvSeeking || m_startPending) && !m_eofReached && m_seekingSince.isValid()
        && m_seekingSince.elapsed() < kSlowSeekLimitMs;
}

bool MpvPlaybackEngine::playedToEnd() const
{
    refreshEnding();
    return m_ending.playedToEnd();
}

bool MpvPlaybackEngine::endedShort() const
{
    refreshEnding();
    return m_ending.endedShort();
}

bool MpvPlaybackEngine::lengthFromCutData() const
{
    refreshEnding();
    return m_ending.lengthFromCutData();
}

PlaybackProgress MpvPlaybackEngine::progressToStore() const
{
    refreshEnding();
    return m_ending.progress(m_position);
}

void MpvPlaybackEngine::setEofReached(bool value)
{
    if (value == m_eofReached)
        return;
    m_eofReached = value;
    // Leaving the end offers the tracks again.
    m_tracks = value ? PlaybackTracks {} : playbackTracksFrom(m_trackList, m_forcedSubtitleFlags);
    Q_EMIT tracksChanged(m_tracks);
}

void MpvPlaybackEngine::setPosition(PlaybackMicros value)
{
    if (value == m_position)
        return;
    m_position = value;
    Q_EMIT positionChanged(value);
}

void MpvPlaybackEngine::setDuration(PlaybackMicros value)
{
    if (value == m_duration)
        return;
    m_duration = value;
    Q_EMIT durationChanged(value);
}

void MpvPlaybackEngine::setPlaying(bool value)
{
    if (value == m_playing)
        return;
    m_playing = value;
    Q_EMIT playingChanged(value);
}

void MpvPlaybackEngine::setBuffering(bool value)
{
    if (value == m_buffering)
        return;
    m_buffering = value;
    Q_EMIT bufferingChanged(value);
}

void MpvPlaybackEngine::setVolumeValue(double value)
{
    if (value == m_volume)
        return;
    m_volume = value;
    Q_EMIT volumeChanged(value);
}

void MpvPlaybackEngine::setSelection(const PlaybackTrackSelection &value)
{
    if (value == m_selection)
        return;
    m_selection = value;
    Q_EMIT selectionChanged(value);
}

void MpvPlaybackEngine::setHdrInfo(PlaybackHdrInfo value)
{
    if (value == m_hdrInfo)
        return;
    m_hdrInfo = value;
    Q_EMIT hdrInfoChanged(value);
}

std::unique_ptr<PlaybackEngine> createPlaybackEngine(const PlaybackEngineOptions &options)
{
    MpvPlaybackEngineConfig config;
    config.bufferBytes = options.live ? std::nullopt : options.bufferBytes;
    config.live = options.live;
    config.subtitleFontSize = playbackSubtitleFontSize(options.subtitleSize);
    return std::make_unique<MpvPlaybackEngine>(config);
}

} // namespace orvanel
