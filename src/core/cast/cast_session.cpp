/*
 * Drives one connection to a Cast receiver over TLS: bytes from the socket become framed messages,
 * heartbeats are answered on the spot, and the rest go out through `messageReceived` to listeners.
 * Launching the app, waiting for media and watching playback are all such listeners, the waits
 * among them bounded by a timeout. `m_connection` counts generations: `disconnect` and `closeNow`
 * raise it, so a resumed coroutine can tell that its connection is gone. The session may also be
 * destroyed during a wait, so coroutines that go on using members test a QPointer first.
 */
#include "core/cast/cast_session.h"

#include "core/cast/cast_audio_transcode.h"
#include "core/cast/cast_wait.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/utils/async.h"
#include "core/utils/json.h"
#include "core/utils/text.h"

#include <QSslSocket>

namespace orvanel {

Q_LOGGING_CATEGORY(lcCastSession, "CastSession", QtInfoMsg)

using namespace cast_ns;

namespace {

constexpr Millis kHeartbeatInterval {5000};
// With no default receiver app running, nothing ends this wait early, so a launch then starts 900
// ms after GET_STATUS.
constexpr Millis kStatusWait {900};
constexpr Millis kStopSettle {450};
constexpr Millis kLaunchWait {10000};
constexpr Millis kMediaReadyWait {5000};
// A receiver that takes the TCP connection but never finishes the TLS handshake would leave the
// cast connecting for ever.
constexpr Millis kConnectWait {10000};

QByteArray typeOnly(const char *type)
{
    json::Writer w;
    w.startObject().key("type").value(type).endObject();
    return w.data();
}

QByteArray withRequestId(const char *type, int requestId)
{
    json::Writer w;
    w.startObject().key("type").value(type).key("requestId").value(requestId).endObject();
    return w.data();
}

} // namespace

// One clock drives the log times, the waits, the heartbeat and the transcode. It is held by
// pointer and must outlive the session.
CastSession::CastSession(Clock &clock, QObject *parent) : QObject(parent), m_clock(&clock), m_heartbeat(clock)
{
    m_transcodeSettings.clock = &clock;
}

// The socket's signals are cut before the members go, so its closing cannot call back into a
// half-destroyed session. The ended and error callbacks are not run.
CastSession::~CastSession()
{
    m_heartbeat.stop();
    QObject::disconnect(m_statusWatch);
    if (m_socket)
        m_socket->disconnect(this);
    // The stop outlives this session: it holds its own reference to the stream.
    if (auto transcode = std::exchange(m_audioTranscode, nullptr)) {
        // The stream is a parameter, not a capture: parameters are moved into the coroutine frame,
        // while captures would die with the temporary lambda at the end of this statement.
        runDetached([](std::shared_ptr<CastAudioTranscodeStream> t) -> QCoro::Task<> { co_await t->stop(); }(transcode),
            QStringLiteral("cast transcode stop"));
    }
}

// Stays false during a handshake, because `connect` fills `m_socket` only once encryption is up.
bool CastSession::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void CastSession::_log(const QString &text)
{
    // LOAD URLs and FFmpeg lines carry provider credentials.
    const QString clean = scrubSensitiveText(text);
    m_diagnostics.append(m_clock->now().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + clean);
    if (m_diagnostics.size() > kDiagnosticsLines)
        m_diagnostics.remove(0, m_diagnostics.size() - kDiagnosticsLines);
    qCInfo(lcCastSession).noquote() << clean;
}

// A failed send is only logged. The caller is not told, so a lost request shows up as the timeout
// of the wait that expected its answer.
void CastSession::_sendJson(
    const QString &sourceId, const QString &destinationId, const QString &namespaceName, const QByteArray &payload)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        _log(QStringLiteral("Send error: the Cast socket is not connected"));
        return;
    }
    const QByteArray frame = CastMessageCodec::frame(
        CastMessageCodec::encode(sourceId, destinationId, namespaceName, QString::fromUtf8(payload)));
    // An error (-1) and a partly accepted frame both count as a failure.
    if (m_socket->write(frame) != frame.size())
        _log(QStringLiteral("Send error: ") + m_socket->errorString());
}

// Cast addresses each need a virtual connection before they take other messages, so this precedes
// the first request to the receiver or to an app's transport id.
void CastSession::_sendConnect(const QString &destinationId)
{
    json::Writer w;
    w.startObject().key("type").value("CONNECT").key("connType").value(0).key("origin").startObject().endObject();
    w.endObject();
    _sendJson(kSenderId, destinationId, kConnection, w.data());
}

// The socket stays local until the handshake succeeds, so a failed attempt never reaches
// `m_socket`. Throws CastException when the receiver cannot be reached and OperationCancelled when
// the session was destroyed or closed for good meanwhile.
QCoro::Task<> CastSession::connect(CastDevice device)
{
    m_diagnostics.clear();
    const int port = device.port < 1 ? kCastDefaultPort : device.port;
    const QString where = device.host + QLatin1Char(':') + QString::number(port);
    _log(QStringLiteral("Connecting to ") + where);

    auto socket = std::make_unique<QSslSocket>();
    // Receivers present self-signed certificates; the checks are off for this socket only.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // The handlers and the wait share this event. The first outcome wins, and later signals must
    // not replace its error text.
    CastOneShot settled;
    const auto error = std::make_shared<QString>();
    QObject::connect(socket.get(), &QSslSocket::encrypted, socket.get(), [settled] { settled.fire(); });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, socket.get(), [error, settled, s = socket.get()] {
        if (!settled.fired())
            *error = s->errorString();
        settled.fire();
    });
    // Closed without an error: `disconnect` gave the connect up. Qt reports the unconnected state
    // before the error ("Connection refused", "Host not found"), so the error gets its turn first.
    QObject::connect(socket.get(), &QAbstractSocket::stateChanged, socket.get(),
        [error, settled, s = socket.get()](QAbstractSocket::SocketState state) {
            if (state != QAbstractSocket::UnconnectedState || settled.fired())
                return;
            QMetaObject::invokeMethod(
                s,
                [error, settled] {
                    if (settled.fired())
                        return;
                    *error = QStringLiteral("the connection was closed");
                    settled.fire();
                },
                Qt::QueuedConnection);
        });
    QPointer<CastSession> self(this);
    // Compared after the wait: a different value means that `disconnect` ran while the handshake
    // was pending.
    const quint64 connection = m_connection;
    // Lets `disconnect` and `closeNow` abort a socket that only this coroutine owns.
    m_pendingSocket = socket.get();
    socket->connectToHostEncrypted(device.host, quint16(port));
    const bool answered = co_await _wait(settled, kConnectWait);
    // Until this test passes only locals may be used, as the session can be gone. Throwing frees
    // the local socket.
    if (!self)
        throw OperationCancelled();
    // Cleared before the throws below, which destroy the socket it points to.
    m_pendingSocket = nullptr;
    if (m_closed)
        throw OperationCancelled();
    // Drops the handshake handlers, so neither the abort below nor the later life of the socket
    // runs them.
    socket->disconnect(socket.get());
    // A disconnect ended the wait before the socket told of its close.
    if (m_connection != connection && error->isEmpty())
        *error = QStringLiteral("the connection was closed");
    if (!answered) {
        *error = QStringLiteral("no TLS connection within %1 s").arg(kConnectWait.count() / 1000);
        socket->abort();
    }
    // The state is tested as well as the text: the peer may drop the link between the `encrypted`
    // signal and this line, leaving `error` empty. The socket's own error text is logged then.
    if (!error->isEmpty() || socket->state() != QAbstractSocket::ConnectedState || !socket->isEncrypted()) {
        _log(QStringLiteral("Connection failed: ") + (error->isEmpty() ? socket->errorString() : *error));
        throw CastException(
            QStringLiteral("Could not connect to %1. Make sure the device is on and on the same network.").arg(where));
    }
    // Half a frame left from an earlier connection would shift the parsing of the new stream.
    m_reader.clear();
    m_socket = std::move(socket);
    m_device = device;
    _startListening();
    _sendConnect(kReceiverId);
    _startHeartbeat();
    _log(QStringLiteral("Connected OK"));
}

// Receivers drop senders that fall silent. Both the receiver and, once its transport id is known,
// the app are pinged every 5 s.
void CastSession::_startHeartbeat()
{
    m_heartbeat.start(
        kHeartbeatInterval,
        [this] {
            if (!m_socket)
                return;
            _sendJson(kSenderId, kReceiverId, kHeartbeat, typeOnly("PING"));
            if (m_transportId)
                _sendJson(kSenderId, *m_transportId, kHeartbeat, typeOnly("PING"));
        },
        true);
}

// All three handlers use the session as context, so one `socket->disconnect(this)` removes them.
// Teardown relies on that to keep its own abort from being taken for the end of a cast.
void CastSession::_startListening()
{
    QSslSocket *s = m_socket.get();
    QObject::connect(s, &QIODevice::readyRead, this, [this, s] { _onData(s->readAll()); });
    QObject::connect(s, &QAbstractSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError code) {
        // A close by the peer ends the cast through `disconnected`, not as an error.
        if (code == QAbstractSocket::RemoteHostClosedError)
            return;
        _log(QStringLiteral("Socket error: ") + s->errorString());
        // `disconnected` may follow an error. By then `m_mediaLoaded` is false, so the `_endCast`
        // it triggers does not report a second end.
        _endCastWithError(QStringLiteral("Cast connection was lost."));
    });
    QObject::connect(s, &QAbstractSocket::disconnected, this, [this] {
        _log(QStringLiteral("Socket closed"));
        _endCast();
    });
}

// A chunk may hold part of a frame or several frames; the reader keeps the rest for the next call.
void CastSession::_onData(QByteArrayView chunk)
{
    m_reader.append(chunk);
    const QList<CastMessage> messages = m_reader.takeMessages();
    if (m_reader.isBroken()) {
        _log(QStringLiteral("Socket error: a frame announced more than %1 bytes").arg(kCastMaxRecordBytes));
        // The abort is queued because this runs inside the socket's own `readyRead`. When it takes
        // effect, `disconnected` ends the cast. Messages already taken are still handled below.
        m_reader.clear();
        if (m_socket)
            QMetaObject::invokeMethod(m_socket.get(), &QAbstractSocket::abort, Qt::QueuedConnection);
    }
    QPointer<CastSession> self(this);
    for (const CastMessage &message : messages) {
        // One bad message must not stop those after it, nor may an exception pass through Qt's
        // signal delivery.
        try {
            _handleMessage(message);
        } catch (...) {
        }
        // A listener may run the owner's callback, which can destroy this session.
        if (!self)
            return;
    }
}

void CastSession::_handleMessage(const CastMessage &message)
{
    if (message.namespaceName == kHeartbeat) {
        // Source and destination are swapped, so the PONG reaches whoever asked, receiver or app.
        // An incoming PONG needs no action.
        if (message.payloadType() == QLatin1String("PING"))
            _sendJson(message.destinationId, message.sourceId, kHeartbeat, typeOnly("PONG"));
        return;
    }
    Q_EMIT messageReceived(message);
}

// Gives the first status entry of the default media receiver that has a transport id, or none on
// timeout or when `disconnect` ends the wait.
QCoro::Task<std::optional<CastSession::ReceiverApp>> CastSession::_waitForReceiverApp(Millis timeout)
{
    CastOneShot found;
    auto app = std::make_shared<std::optional<ReceiverApp>>();
    const auto connection
        = QObject::connect(this, &CastSession::messageReceived, this, [found, app](const CastMessage &m) {
              if (found.fired() || m.namespaceName != kReceiver)
                  return;
              const auto doc = m.payloadJson();
              if (!doc)
                  return;
              // An idle receiver lists no applications. That is not an answer here: the wait goes
              // on for a later status.
              const json::Value *apps = json::member(json::member(*doc, "status"), "applications");
              if (!json::isArray(apps) || apps->Empty())
                  return;
              for (const json::Value &entry : apps->GetArray()) {
                  if (!entry.IsObject() || json::string(json::member(entry, "appId")) != kDefaultMediaReceiver)
                      continue;
                  const auto transport = json::optString(json::member(entry, "transportId"));
                  if (!transport)
                      return;
                  *app = ReceiverApp {*transport, json::optString(json::member(entry, "sessionId"))};
                  found.fire();
                  return;
              }
          });
    QPointer<CastSession> self(this);
    co_await _wait(found, timeout);
    // The listener belongs to the session, not to this call, and would otherwise stay attached. If
    // the session is gone, Qt has already removed it.
    if (self)
        QObject::disconnect(connection);
    co_return *app;
}

// Replaces a running app instead of joining it: ask, stop, settle, launch. Returns none when the
// launch times out or the connection is closed on the way.
QCoro::Task<std::optional<CastSession::ReceiverApp>> CastSession::_forceLaunchReceiver()
{
    QPointer<CastSession> self(this);
    const quint64 connection = m_connection;
    // Started before the request is sent: a QCoro task runs at once up to its first suspension, so
    // the listener is in place when the reply comes. The launch below keeps the same order.
    auto running = _waitForReceiverApp(kStatusWait);
    _log(QStringLiteral("GET_STATUS receiver app"));
    _sendJson(kSenderId, kReceiverId, kReceiver, withRequestId("GET_STATUS", _nextRequestId()));
    const std::optional<ReceiverApp> existing = co_await std::move(running);
    if (!self || _closedSince(connection))
        co_return std::nullopt;
    if (existing) {
        _log(QStringLiteral("STOP existing receiver app session=")
            + existing->sessionId.value_or(QStringLiteral("null")));
        // The app may have been started over another connection, so it needs its own virtual
        // connection before it accepts the media STOP.
        _sendConnect(existing->transportId);
        _sendJson(kSenderId, existing->transportId, kMedia, withRequestId("STOP", _nextRequestId()));
        // The receiver stops an app by its session id. Without one, only the media STOP goes out.
        if (existing->sessionId) {
            json::Writer w;
            w.startObject().key("type").value("STOP").key("requestId").value(_nextRequestId());
            w.key("sessionId").value(*existing->sessionId).endObject();
            _sendJson(kSenderId, kReceiverId, kReceiver, w.data());
        }
        // Nothing but a closing session fires this event, so it serves as a 450 ms pause that can
        // be cut short.
        CastOneShot settle;
        co_await _wait(settle, kStopSettle);
        if (!self || _closedSince(connection))
            co_return std::nullopt;
    }

    auto launched = _waitForReceiverApp(kLaunchWait);
    _log(QStringLiteral("LAUNCH receiver app ") + kDefaultMediaReceiver);
    json::Writer w;
    w.startObject().key("type").value("LAUNCH").key("appId").value(kDefaultMediaReceiver);
    w.key("requestId").value(_nextRequestId()).endObject();
    _sendJson(kSenderId, kReceiverId, kReceiver, w.data());
    std::optional<ReceiverApp> app = co_await std::move(launched);
    if (self && !app)
        _log(QStringLiteral("LAUNCH timeout - no receiver app received"));
    co_return app;
}

// Replaces whatever volume and mute state the receiver had.
void CastSession::_setReceiverVolume()
{
    _log(QStringLiteral("SET_VOLUME receiver level=0.75 muted=false"));
    json::Writer w;
    w.startObject().key("type").value("SET_VOLUME").key("requestId").value(_nextRequestId());
    w.key("volume").startObject().key("level").value(0.75).key("muted").value(false).endObject();
    w.endObject();
    _sendJson(kSenderId, kReceiverId, kReceiver, w.data());
}

// The first MEDIA_STATUS from this app counts, whatever its player state. `disconnect` fires the
// same wait, so a caller has to check the connection as well as the result.
QCoro::Task<bool> CastSession::_waitForMediaReady(QString transportId)
{
    CastOneShot ready;
    const auto connection
        = QObject::connect(this, &CastSession::messageReceived, this, [ready, transportId](const CastMessage &m) {
              if (m.namespaceName == kMedia && m.sourceId == transportId
                  && m.payloadType() == QLatin1String("MEDIA_STATUS"))
                  ready.fire();
          });
    QPointer<CastSession> self(this);
    const bool came = co_await _wait(ready, kMediaReadyWait);
    if (self)
        QObject::disconnect(connection);
    co_return came;
}

void CastSession::_startCastStatusWatch(const QString &transportId)
{
    // Two watches at once would handle each status twice.
    _stopCastStatusWatch();
    m_statusWatch
        = QObject::connect(this, &CastSession::messageReceived, this, [this, transportId](const CastMessage &m) {
              const auto doc = m.payloadJson();
              if (!doc)
                  return;
              const QString type = json::string(json::member(*doc, "type"));
              const json::Value *status = json::member(*doc, "status");
              if (m.namespaceName == kReceiver && type == QLatin1String("RECEIVER_STATUS")) {
                  if (!json::isObject(status))
                      return;
                  // A missing list, an empty one and one without this transport id all mean that
                  // the app is gone.
                  const json::Value *apps = json::member(status, "applications");
                  if (json::isArray(apps)) {
                      for (const json::Value &entry : apps->GetArray()) {
                          if (entry.IsObject() && json::optString(json::member(entry, "transportId")) == transportId)
                              return;
                      }
                  }
                  _log(QStringLiteral("Receiver app ended"));
                  // Drops this very connection and may run the owner's callback, so nothing may
                  // touch the session afterwards. The same holds for the other ends below.
                  _endCast();
                  return;
              }
              if (m.namespaceName != kMedia || type != QLatin1String("MEDIA_STATUS") || !json::isArray(status))
                  return;
              if (status->Empty()) {
                  _log(QStringLiteral("MEDIA_STATUS empty - playback ended"));
                  _endCast();
                  return;
              }
              const json::Value &entry = (*status)[0];
              if (!entry.IsObject())
                  return;
              _captureMediaStatus(entry);
              if (json::string(json::member(entry, "playerState")) != QLatin1String("IDLE"))
                  return;
              // IDLE with an extended state of LOADING is media still being prepared; ending here
              // would cut off a cast that is about to start.
              const json::Value *extended = json::member(entry, "extendedStatus");
              if (json::isObject(extended)
                  && json::string(json::member(extended, "playerState")) == QLatin1String("LOADING"))
                  return;
              // ERROR reports through `m_onError`. FINISHED, CANCELLED, INTERRUPTED or a missing
              // reason count as a normal end through `m_onEnded`.
              const QString reason = json::string(json::member(entry, "idleReason"), QStringLiteral("null"));
              _log(QStringLiteral("Playback ended: IDLE reason=") + reason);
              if (reason == QLatin1String("ERROR"))
                  _endCastWithError(_describeIdleReason(reason));
              else
                  _endCast();
          });
}

void CastSession::_stopCastStatusWatch()
{
    QObject::disconnect(m_statusWatch);
    m_statusWatch = {};
}

namespace {

// A JSON number as an id; a real outside the 64-bit range (which no receiver sends) is none.
std::optional<qint64> idNumber(const json::Value *value)
{
    if (const auto whole = json::optInt(value))
        return *whole;
    const auto number = json::optNumber(value);
    // The bounds lie just inside the qint64 limits of about 9.22e18, so the cast is defined. The
    // negated test also rejects NaN. For example, 7.0 gives 7 and 1e19 gives none.
    if (!number || !(*number > -9.2e18 && *number < 9.2e18))
        return std::nullopt;
    return qint64(*number);
}

} // namespace

// Values missing from a status keep their earlier ones, since not every status repeats the media
// description.
void CastSession::_captureMediaStatus(const json::Value &entry)
{
    if (const auto id = idNumber(json::member(entry, "mediaSessionId")))
        m_mediaSessionId = *id;
    const json::Value *tracks = json::member(json::member(entry, "media"), "tracks");
    if (!json::isArray(tracks) || tracks->Empty())
        return;
    for (const json::Value &track : tracks->GetArray()) {
        const auto id = idNumber(json::member(track, "trackId"));
        if (!track.IsObject() || json::string(json::member(track, "type")) != QLatin1String("AUDIO") || !id)
            continue;
        const qint64 trackId = *id;
        // Statuses repeat during playback, so the track is logged only when its id changes. The
        // first audio track with a usable id wins.
        if (m_audioTrackId != trackId) {
            auto field = [&track](const char *name) {
                return json::string(json::member(track, name), QStringLiteral("null"));
            };
            _log(QStringLiteral("Detected receiver audio track id=%1 language=%2 contentType=%3 name=%4")
                     .arg(trackId)
                     .arg(field("language"), field("trackContentType"), field("name")));
        }
        m_audioTrackId = trackId;
        return;
    }
    _log(QStringLiteral("Receiver did not advertise an audio track."));
}

QString CastSession::_describeIdleReason(const QString &reason)
{
    if (reason == QLatin1String("ERROR"))
        return QStringLiteral("Cast playback error: the stream is unreachable or in a format not supported by "
                              "Chromecast (check CORS, HTTPS, and codecs).");
    if (reason == QLatin1String("CANCELLED"))
        return QStringLiteral("Cast playback was cancelled.");
    if (reason == QLatin1String("FINISHED"))
        return QStringLiteral("Cast playback finished.");
    // Any other reason is shown as received: INTERRUPTED gives "Cast playback stopped
    // (INTERRUPTED)."
    return QStringLiteral("Cast playback stopped (%1).").arg(reason);
}

// The loaded flag is taken first, so repeated ends of one cast notify once. The callback comes
// last, when the session is already clean, because it may start another cast or destroy the
// session.
void CastSession::_endCast()
{
    const bool wasLoaded = std::exchange(m_mediaLoaded, false);
    m_transportId.reset();
    m_mediaSessionId.reset();
    m_audioTrackId.reset();
    _stopAudioTranscodeSoon();
    _stopCastStatusWatch();
    if (wasLoaded && m_onEnded)
        m_onEnded();
}

void CastSession::_endCastWithError(const QString &text)
{
    const bool wasLoaded = std::exchange(m_mediaLoaded, false);
    m_transportId.reset();
    m_mediaSessionId.reset();
    m_audioTrackId.reset();
    _stopAudioTranscodeSoon();
    _stopCastStatusWatch();
    // A text of nothing but whitespace is replaced by a general message, so the owner never gets a
    // blank error.
    if (wasLoaded && m_onError)
        m_onError(trimUnicode(text).isEmpty() ? QStringLiteral("Cast playback failed.") : text);
}

QCoro::Task<> CastSession::_stopAudioTranscode()
{
    // The member is emptied before the wait, so an overlapping stop finds nothing and does not
    // stop the same stream again.
    if (auto transcode = std::exchange(m_audioTranscode, nullptr)) {
        _log(QStringLiteral("Stopping local Cast audio transcode"));
        co_await transcode->stop();
    }
}

// For signal handlers, which cannot await: the stop runs on its own and keeps the stream alive
// until it is done.
void CastSession::_stopAudioTranscodeSoon()
{
    if (auto transcode = std::exchange(m_audioTranscode, nullptr)) {
        _log(QStringLiteral("Stopping local Cast audio transcode"));
        runDetached([](std::shared_ptr<CastAudioTranscodeStream> t) -> QCoro::Task<> { co_await t->stop(); }(transcode),
            QStringLiteral("cast transcode stop"));
    }
}

// The watch goes first, so the receiver's answer to the STOP is not taken for the end of playback.
// Neither callback runs for a stop asked for here.
QCoro::Task<> CastSession::stop()
{
    QPointer<CastSession> self(this);
    _stopCastStatusWatch();
    co_await _stopAudioTranscode();
    if (!self)
        co_return;
    // Read only after the wait, during which a lost connection may have cleared it.
    if (m_transportId)
        _sendJson(kSenderId, *m_transportId, kMedia, withRequestId("STOP", _nextRequestId()));
    m_mediaLoaded = false;
    m_transportId.reset();
    m_mediaSessionId.reset();
    m_audioTrackId.reset();
}

// Registers the event so that `disconnect` and `closeNow` can end the wait early. Fired events are
// removed here, which keeps the list from growing over a long session.
CastOneShot::Awaiter CastSession::_wait(const CastOneShot &event, std::optional<Millis> timeout)
{
    std::erase_if(m_waits, [](const CastOneShot &wait) { return wait.fired(); });
    m_waits.push_back(event);
    return event.wait(*m_clock, timeout);
}

// Final, unlike `disconnect`: once `m_closed` is set, a `connect` under way or started later ends
// in OperationCancelled.
void CastSession::closeNow()
{
    // The waits end first, inside this call: after the teardown no event loop turns to resume
    // them, and a coroutine left waiting is never freed.
    m_closed = true;
    ++m_connection;
    // A `disconnect` still suspended finds zero when it resumes and skips its own decrement.
    m_closing = 0;
    m_closeWaiters.clear();
    // The list is taken out first, because a coroutine resumed inside this loop may register a new
    // wait.
    for (const CastOneShot &wait : std::exchange(m_waits, {}))
        wait.fireNow();
    m_onEnded = nullptr;
    m_onError = nullptr;
    m_heartbeat.stop();
    _stopCastStatusWatch();
    // The connect waiting for its handshake fails through the event loop, as a failed connect.
    if (m_pendingSocket)
        m_pendingSocket->abort();
    // FFmpeg is killed, not waited for.
    m_audioTranscode.reset();
    // The handlers are removed before the abort, which would otherwise report the closed socket
    // through `_endCast`.
    if (auto socket = std::move(m_socket)) {
        socket->disconnect(this);
        socket->abort();
    }
    m_mediaLoaded = false;
    m_device.reset();
    m_transportId.reset();
    m_mediaSessionId.reset();
    m_audioTrackId.reset();
    m_reader.clear();
}

// Calls may overlap, and `m_closing` counts those still running. The generation rises before the
// waits fire, so every coroutine they resume sees its connection as closed.
QCoro::Task<> CastSession::disconnect()
{
    QPointer<CastSession> self(this);
    ++m_connection;
    ++m_closing;
    // A handshake still running ends now, as a failed connect.
    if (m_pendingSocket)
        m_pendingSocket->abort();
    // A launch or load under way stops at its next step instead of walking its ladder on a
    // closed socket; the waits of `closed` look again.
    for (const CastOneShot &wait : m_waits)
        wait.fire();
    // Needs the socket for its STOP message, so it comes before the teardown.
    co_await stop();
    if (!self)
        co_return;
    m_heartbeat.stop();
    if (auto socket = std::move(m_socket)) {
        socket->disconnect(this);
        socket->abort();
        // This may run below one of the socket's own signals, where deleting it at once would free
        // an object still in use.
        socket.release()->deleteLater();
    }
    m_device.reset();
    m_transportId.reset();
    m_mediaSessionId.reset();
    m_audioTrackId.reset();
    m_reader.clear();
    // Only the last of overlapping calls wakes the waiters: with two running, the first takes the
    // count from 2 to 1 and the second from 1 to 0.
    if (m_closing > 0 && --m_closing == 0) {
        for (const CastOneShot &waiter : std::exchange(m_closeWaiters, {}))
            waiter.fire();
    }
}

// Completes at once when no `disconnect` is running.
QCoro::Task<> CastSession::closed()
{
    QPointer<CastSession> self(this);
    // A new `disconnect` fires all registered waits, this one included, while sessions are still
    // closing. So the count is tested again, with a fresh event for each round.
    while (self && m_closing > 0 && !m_closed) {
        CastOneShot done;
        m_closeWaiters.push_back(done);
        co_await _wait(done, std::nullopt);
    }
}

} // namespace orvanel
