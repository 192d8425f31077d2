// CastSession::loadMedia and the ladder of load attempts it walks.

#include "core/cast/cast_audio_transcode.h"
#include "core/cast/cast_session.h"
#include "core/cast/cast_wait.h"
#include "core/utils/json.h"

#include <QRegularExpression>
#include <QUrl>

namespace orvanel {

using namespace cast_ns;

namespace {

// Longest wait for the receiver's verdict on one LOAD, counted per attempt: a ladder of four
// attempts that all time out takes 4 x 15 s = 60 s before loadMedia gives up.
constexpr Millis kLoadWait {15000};

const QString kHls = QStringLiteral("application/x-mpegURL");
const QString kBuffered = QStringLiteral("BUFFERED");
const QString kLive = QStringLiteral("LIVE");

// The lower-cased path of a URL (no query); the whole text when it does not parse as one.
QString urlPath(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return (parsed.isValid() ? parsed.path() : url).toLower();
}

std::optional<QString> rewriteEnding(const QString &url, const QRegularExpression &pattern, const QString &ending)
{
    const QRegularExpressionMatch match = pattern.match(url);
    if (!match.hasMatch())
        return std::nullopt;
    QString out = url;
    out.replace(match.capturedStart(), match.capturedLength(), ending + match.captured(2));
    if (out == url)
        return std::nullopt;
    return out;
}

QString orNull(const json::Value *value)
{
    if (!value || value->IsNull())
        return QStringLiteral("null");
    if (value->IsString())
        return json::string(value);
    // Integers are printed from their 64-bit form, since QString::number keeps six significant
    // digits of a double and would turn 12345678 into "1.23457e+07".
    if (const auto n = json::optNumber(value))
        return value->IsInt64() ? QString::number(value->GetInt64()) : QString::number(*n);
    return json::string(value, QStringLiteral("null"));
}

// The scheme of a network stream that is neither http(s) nor a file; empty otherwise.
QString _streamScheme(const QString &url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme.isEmpty() || scheme == u"http" || scheme == u"https" || scheme == u"file")
        return QString();
    return scheme;
}

} // namespace

// Built outside the coroutine: g++ 12 mishandles braced temporaries inside them.
static CastSession::_LoadAttempt transcodedAttempt(const QString &playlistUrl)
{
    return {playlistUrl, kHls, kBuffered, true};
}

// Searches the whole URL, query included, since the marker may be a path part ("/live/") or a
// parameter ("type=live"). Without one the stream counts as BUFFERED.
QString CastSession::_detectStreamType(const QString &url)
{
    const QString lower = url.toLower();
    if (lower.contains(u"/live/") || lower.contains(u"type=live") || lower.contains(u"/streaming/"))
        return kLive;
    return kBuffered;
}

QString CastSession::_guessContentType(const QString &url)
{
    const QString path = urlPath(url);
    if (path.endsWith(u".m3u8"))
        return kHls;
    if (path.endsWith(u".mpd"))
        return QStringLiteral("application/dash+xml");
    if (path.endsWith(u".mp4"))
        return QStringLiteral("video/mp4");
    if (path.endsWith(u".webm"))
        return QStringLiteral("video/webm");
    if (path.endsWith(u".mkv"))
        return QStringLiteral("video/x-matroska");
    if (path.endsWith(u".ts"))
        return QStringLiteral("video/mp2t");
    return QStringLiteral("video/mp4");
}

// The ending must be followed by "?" or the end of the text, so "a.ts.m3u8" is left alone, and a
// URL that already ends in ".m3u8" gives none.
std::optional<QString> CastSession::_tryRewriteToHls(const QString &url)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\.(ts|mp4|mkv|avi|webm)(\\?|\\z)"), QRegularExpression::CaseInsensitiveOption);
    return rewriteEnding(url, pattern, QStringLiteral(".m3u8"));
}

// ".mp4" is left out of the pattern, so a URL that already has this ending yields no second
// variant.
std::optional<QString> CastSession::_tryRewriteToMp4(const QString &url)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\.(mkv|avi|webm|ts)(\\?|\\z)"), QRegularExpression::CaseInsensitiveOption);
    return rewriteEnding(url, pattern, QStringLiteral(".mp4"));
}

// True for streams whose rewritten variants are tried before the URL itself. AVI goes by its path
// because _guessContentType has no type for it and answers video/mp4. A live stream qualifies
// whatever its ending.
bool CastSession::_shouldPreferCompatibilityVariant(const QString &url, const QString &contentType)
{
    if (contentType == u"video/x-matroska" || contentType == u"video/mp2t")
        return true;
    const QString path = urlPath(url);
    return path.endsWith(u".avi") || path.endsWith(u".webm") || _detectStreamType(url) == kLive;
}

// The same test decides whether loadMedia may go on without a local transcode: with no relay
// running it gives up on "a.mkv" but still tries "a.mp4".
bool CastSession::_shouldRequireAudioTranscode(const QString &url)
{
    return _shouldPreferCompatibilityVariant(url, _guessContentType(url));
}

QList<CastSession::_LoadAttempt> CastSession::_buildLoadAttempts(const QString &url)
{
    const QString streamType = _detectStreamType(url);
    const QString contentType = _guessContentType(url);
    const _LoadAttempt direct {url, contentType, streamType};
    const std::optional<QString> hls = _tryRewriteToHls(url);
    const std::optional<QString> mp4 = streamType == kBuffered ? _tryRewriteToMp4(url) : std::nullopt;

    QList<_LoadAttempt> out;
    // Skips an attempt that sameAs finds in the list already, so the viewer does not wait through
    // the same failure twice.
    const auto add = [&out](const _LoadAttempt &attempt) {
        if (std::none_of(out.begin(), out.end(), [&](const _LoadAttempt &a) { return a.sameAs(attempt); }))
            out.append(attempt);
    };
    const auto addVariants = [&] {
        if (hls)
            add({*hls, kHls, streamType});
        if (mp4)
            add({*mp4, QStringLiteral("video/mp4"), streamType});
    };
    if (_shouldPreferCompatibilityVariant(url, contentType)) {
        addVariants();
        add(direct);
    } else {
        add(direct);
        addVariants();
    }
    if (streamType == kLive && contentType != kHls)
        add({hls.value_or(url), kHls, kBuffered});
    return out;
}

// Turns a failed outcome of _waitForLoadResult into text for the viewer. It comes as "timeout", as
// "IDLE:" with a reason, or as a bare reason such as "LOAD_FAILED"; the prefix is five characters
// long, hence mid(5).
QString CastSession::_describeError(const QString &outcome)
{
    if (outcome == u"timeout")
        return QStringLiteral("Chromecast did not respond. The stream URL may be unreachable from your TV (check "
                              "HTTPS, CORS, or the network).");
    if (outcome.startsWith(u"IDLE:"))
        return _describeIdleReason(outcome.mid(5));
    return QStringLiteral("Chromecast rejected the media: ") + outcome
        + QStringLiteral(". The format or URL may not be supported.");
}

// Gives one attempt on a local HLS playlist, or an empty list when there is no relay. A relay that
// fails to start is logged, not thrown, so that loadMedia decides whether it can go on without
// one.
QCoro::Task<QList<CastSession::_LoadAttempt>> CastSession::_buildAudioTranscodeAttempts(QString url)
{
    if (!m_device || url.startsWith(u"file:", Qt::CaseInsensitive))
        co_return {};
    QPointer<CastSession> self(this);
    // Remembered before the first await, so that _closedSince can tell after each one whether the
    // session was closed meanwhile; self covers the session object being destroyed.
    const quint64 connection = m_connection;
    // The relay of an earlier load ends first, since m_audioTranscode holds a single stream and is
    // overwritten below.
    co_await _stopAudioTranscode();
    if (!self || _closedSince(connection))
        co_return {};
    _log(QStringLiteral("Starting local Cast audio transcode"));
    const QString host = m_device->host;
    try {
        auto start = CastAudioTranscodeServer::start(
            host, url,
            [self](const QString &line) {
                if (self)
                    self->_log(line);
            },
            m_transcodeSettings);
        std::shared_ptr<CastAudioTranscodeStream> stream = co_await std::move(start);
        // The session closed meanwhile: no relay may outlive it unseen.
        if (!self || self->_closedSince(connection)) {
            auto stopping = stream->stop();
            co_await std::move(stopping);
            co_return {};
        }
        m_audioTranscode = stream;
        QList<_LoadAttempt> attempts;
        attempts.append(transcodedAttempt(stream->playlistUrl()));
        co_return attempts;
    } catch (const CastAudioTranscodeException &e) {
        if (self)
            _log(QStringLiteral("Audio transcode unavailable: ") + e.message());
    } catch (...) {
        if (self)
            _log(QStringLiteral("Audio transcode failed to start: ") + exceptionText(std::current_exception()));
    }
    co_return {};
}

// Listens to the receiver until a message settles the load or the time is up. A QCoro task runs at
// once up to its first suspension, so the listener is already connected when the call returns.
QCoro::Task<QString> CastSession::_waitForLoadResult(Millis timeout)
{
    CastOneShot decided;
    // Shared by the slot and this coroutine, so the slot never writes into a coroutine frame that
    // is gone.
    auto outcome = std::make_shared<QString>(QStringLiteral("timeout"));
    const auto connection
        = QObject::connect(this, &CastSession::messageReceived, this, [this, decided, outcome](const CastMessage &m) {
              // The first verdict stands; later messages do not change the outcome.
              if (decided.fired() || m.namespaceName != kMedia)
                  return;
              const auto doc = m.payloadJson();
              if (!doc || !doc->IsObject())
                  return;
              const QString type = json::string(json::member(*doc, "type"));
              if (type == u"LOAD_FAILED" || type == u"INVALID_REQUEST") {
                  const json::Value *reasonValue = json::member(*doc, "reason");
                  // A refusal without a reason is reported by its type, so the viewer does not
                  // read a bare "null".
                  const QString reason = reasonValue && !reasonValue->IsNull() ? orNull(reasonValue) : type;
                  _log(QStringLiteral("Receiver error: ") + type + QStringLiteral(" reason=") + reason);
                  *outcome = reason;
                  decided.fire();
                  return;
              }
              const json::Value *status = json::member(*doc, "status");
              if (type != u"MEDIA_STATUS" || !json::isArray(status) || status->Empty() || !(*status)[0].IsObject())
                  return;
              const json::Value &entry = (*status)[0];
              // Done before the verdict, so that whatever is stored from the entry is in place
              // when loadMedia resumes and sends the volume and track messages.
              _captureMediaStatus(entry);
              const json::Value *idleReason = json::member(entry, "idleReason");
              const QString playerState = orNull(json::member(entry, "playerState"));
              _log(QStringLiteral("MEDIA_STATUS playerState=") + playerState + QStringLiteral(" idleReason=")
                  + orNull(idleReason));
              // BUFFERING already counts as success, so a slow start does not push the ladder on
              // to the next attempt.
              if (playerState == u"PLAYING" || playerState == u"BUFFERING") {
                  *outcome = QStringLiteral("ok");
                  decided.fire();
              } else if (playerState == u"IDLE") {
                  // IDLE alone is no failure yet. While extendedStatus says LOADING, or no
                  // idleReason is given, the wait goes on; with the reason ERROR the outcome is
                  // "IDLE:ERROR".
                  const json::Value *extended = json::member(entry, "extendedStatus");
                  if (json::isObject(extended) && json::string(json::member(extended, "playerState")) == u"LOADING")
                      return;
                  if (!idleReason || idleReason->IsNull())
                      return;
                  *outcome = QStringLiteral("IDLE:") + orNull(idleReason);
                  decided.fire();
              }
          });
    QPointer<CastSession> self(this);
    const bool came = co_await _wait(decided, timeout);
    // A destroyed session has taken its connections with it. A living one must drop the listener,
    // or one that timed out would go on handling the statuses of later attempts.
    if (self)
        QObject::disconnect(connection);
    co_return came ? *outcome : QStringLiteral("timeout");
}

// Asks the receiver app to load the attempt and play it from the start. The caller must have set
// m_transportId, which is dereferenced here unchecked.
void CastSession::_sendLoad(const _LoadAttempt &attempt, const QString &title, const std::optional<QString> &poster)
{
    json::Writer w;
    w.startObject().key("type").value("LOAD").key("requestId").value(_nextRequestId());
    w.key("media").startObject();
    w.key("contentId").value(attempt.contentId).key("contentType").value(attempt.contentType);
    w.key("streamType").value(attempt.streamType);
    w.key("metadata").startObject().key("metadataType").value(0).key("title").value(title);
    if (poster)
        w.key("images").startArray().startObject().key("url").value(*poster).endObject().endArray();
    w.endObject().endObject();
    w.key("autoplay").value(true).key("currentTime").value(0).endObject();
    _sendJson(kSenderId, *m_transportId, kMedia, w.data());
}

// Sets the level of the media session, apart from the receiver volume set earlier in loadMedia.
// The message must name a media session, so nothing is sent until its id is known.
void CastSession::_setMediaVolume(const QString &transportId)
{
    if (!m_mediaSessionId)
        return;
    _log(QStringLiteral("SET_VOLUME mediaSessionId=%1 level=0.75 muted=false").arg(*m_mediaSessionId));
    json::Writer w;
    w.startObject().key("type").value("SET_VOLUME").key("requestId").value(_nextRequestId());
    w.key("mediaSessionId").value(std::int64_t(*m_mediaSessionId));
    w.key("volume").startObject().key("level").value(0.75).key("muted").value(false).endObject();
    w.endObject();
    _sendJson(kSenderId, transportId, kMedia, w.data());
}

// Makes the captured audio track the only one in the active list. Unless both ids are known
// nothing is sent, and the receiver's own choice stands.
void CastSession::_selectFirstAudioTrack(const QString &transportId)
{
    if (!m_mediaSessionId || !m_audioTrackId)
        return;
    _log(QStringLiteral("EDIT_TRACKS_INFO audioTrackId=%1").arg(*m_audioTrackId));
    json::Writer w;
    w.startObject().key("type").value("EDIT_TRACKS_INFO").key("requestId").value(_nextRequestId());
    w.key("mediaSessionId").value(std::int64_t(*m_mediaSessionId));
    w.key("activeTrackIds").startArray().value(std::int64_t(*m_audioTrackId)).endArray();
    w.endObject();
    _sendJson(kSenderId, transportId, kMedia, w.data());
}

void CastSession::_sendPlay(const QString &transportId)
{
    _log(QStringLiteral("PLAY media"));
    json::Writer w;
    w.startObject().key("type").value("PLAY").key("requestId").value(_nextRequestId()).endObject();
    _sendJson(kSenderId, transportId, kMedia, w.data());
}

// Launches the receiver app, then walks the ladder until one attempt plays: the local transcode
// first, the plain attempts after it. Throws CastException when none works and OperationCancelled
// when the session closes meanwhile. The order matters: the connection to the transport is made
// before any media message goes to it.
QCoro::Task<> CastSession::loadMedia(QString url, QString title, std::optional<QString> poster)
{
    if (!m_socket)
        throw CastException(QStringLiteral("No Cast device connected."));
    // Receivers fetch media over HTTP only, and the local relay reads only http(s) streams, so
    // an rtmp: or rtsp: stream cannot be cast at all, FFmpeg or not.
    if (const QString scheme = _streamScheme(url); !scheme.isEmpty())
        throw CastException(QStringLiteral("Cast receivers cannot play %1: streams, and only http and https "
                                           "streams can be relayed to them.")
                                .arg(scheme));
    QPointer<CastSession> self(this);
    // A disconnect meanwhile ends the load: its socket is closed.
    const quint64 connection = m_connection;
    // Called after each await before a member is touched, since the session may have been closed
    // or destroyed during it. connectAndCast takes OperationCancelled as a quiet end, not as an
    // error.
    const auto gone = [&self, connection] {
        if (!self || self->_closedSince(connection))
            throw OperationCancelled();
    };

    auto launch = _forceLaunchReceiver();
    const std::optional<ReceiverApp> app = co_await std::move(launch);
    gone();
    if (!app)
        throw CastException(QStringLiteral("Could not start the Cast receiver on the device."));

    const QString transportId = app->transportId;
    m_transportId = transportId;
    // Ids left from earlier media would make _setMediaVolume and _selectFirstAudioTrack address
    // the wrong media session.
    m_mediaSessionId.reset();
    m_audioTrackId.reset();
    _log(QStringLiteral("Got transportId=") + transportId);
    _sendConnect(transportId);
    _setReceiverVolume();
    co_await _waitForMediaReady(transportId);
    gone();

    QList<_LoadAttempt> ladder = co_await _buildAudioTranscodeAttempts(url);
    gone();
    // An empty ladder here means that no relay started. Streams that need one stop at this point;
    // the others go on with the plain attempts.
    if (ladder.isEmpty() && _shouldRequireAudioTranscode(url))
        throw CastException(QStringLiteral("Cast audio needs FFmpeg on this computer. Install FFmpeg or place the "
                                           "ffmpeg program next to the app, then cast again."));
    for (const _LoadAttempt &attempt : _buildLoadAttempts(url)) {
        if (std::none_of(ladder.begin(), ladder.end(), [&](const _LoadAttempt &a) { return a.sameAs(attempt); }))
            ladder.append(attempt);
    }

    QString outcome;
    for (const _LoadAttempt &attempt : ladder) {
        _log(QStringLiteral("LOAD attempt: url=") + attempt.contentId + QStringLiteral(" contentType=")
            + attempt.contentType + QStringLiteral(" streamType=") + attempt.streamType);
        m_transportId = transportId;
        // The wait begins before the LOAD is sent, so that a quick answer finds the listener
        // connected.
        auto result = _waitForLoadResult(kLoadWait);
        _sendLoad(attempt, title, poster);
        outcome = co_await std::move(result);
        gone();
        if (outcome == u"ok") {
            m_mediaLoaded = true;
            _log(QStringLiteral("LOAD success with ") + attempt.contentType);
            _setMediaVolume(transportId);
            _selectFirstAudioTrack(transportId);
            _sendPlay(transportId);
            _startCastStatusWatch(transportId);
            // After a transcoded attempt the relay is left running, since the receiver now plays
            // from it.
            co_return;
        }
        _log(QStringLiteral("LOAD failed: ") + outcome);
        // The attempts that follow do not use the relay, so it ends as soon as its playlist has
        // failed.
        if (attempt.transcoded) {
            co_await _stopAudioTranscode();
            gone();
        }
    }
    co_await _stopAudioTranscode();
    gone();
    m_mediaLoaded = false;
    // The viewer is told the outcome of the last attempt; those of the earlier ones are in the
    // log.
    throw CastException(_describeError(outcome));
}

} // namespace orvanel
