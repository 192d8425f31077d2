#pragma once

// The sender's side of one Cast V2 connection: TLS to the receiver, virtual connections kept
// alive by a heartbeat, every received message published, the default media receiver
// launched (a running copy is stopped first), and a diagnostics log for the viewer.

#include "core/cast/cast_audio_transcode.h"
#include "core/cast/cast_device.h"
#include "core/cast/cast_message.h"
#include "core/cast/cast_wait.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QSslSocket;

namespace orvanel {

Q_DECLARE_LOGGING_CATEGORY(lcCastSession)

// A failure of connecting or loading, in words meant for the viewer.
class CastException : public AppException {
public:
    using AppException::AppException;
};

namespace cast_ns {
inline const QString kSenderId = QStringLiteral("sender-0");
inline const QString kReceiverId = QStringLiteral("receiver-0");
inline const QString kConnection = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
inline const QString kHeartbeat = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");
inline const QString kReceiver = QStringLiteral("urn:x-cast:com.google.cast.receiver");
inline const QString kMedia = QStringLiteral("urn:x-cast:com.google.cast.media");
inline const QString kDefaultMediaReceiver = QStringLiteral("CC1AD845");
} // namespace cast_ns

class CastSession : public QObject {
    Q_OBJECT

public:
    // The diagnostics log keeps this many last lines.
    static constexpr int kDiagnosticsLines = 500;

    explicit CastSession(Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~CastSession() override;

    // Opens the channel; port 0 or below means 8009. Throws CastException, also when the
    // receiver has not completed the TLS handshake within 10 s.
    QCoro::Task<> connect(CastDevice device);
    // Stops the media and forgets the application; the connection stays.
    QCoro::Task<> stop();
    // Closes everything (a connect, launch or load still under way ends without another word
    // to the receiver); the diagnostics stay readable.
    QCoro::Task<> disconnect();
    // Completes once no disconnect of this session runs any more; at once when none does.
    QCoro::Task<> closed();
    // Closes everything at once without waiting for the receiver or FFmpeg, and reports
    // nothing more through the callbacks: the application is going.
    void closeNow();
    // Puts one stream on the connected receiver through the ladder of load attempts, each from
    // the beginning of the media. Throws CastException with the viewer's wording.
    QCoro::Task<> loadMedia(QString url, QString title, std::optional<QString> poster);

    // How the local audio transcode finds FFmpeg and this machine's address.
    void setTranscodeSettings(CastTranscodeSettings settings) { m_transcodeSettings = std::move(settings); }

    // One rung of the ladder.
    struct _LoadAttempt {
        QString contentId;
        QString contentType;
        QString streamType;
        bool transcoded = false;
        bool sameAs(const _LoadAttempt &other) const
        {
            return contentId == other.contentId && contentType == other.contentType && streamType == other.streamType;
        }
    };
    static QString _detectStreamType(const QString &url);
    static QString _guessContentType(const QString &url);
    static std::optional<QString> _tryRewriteToHls(const QString &url);
    static std::optional<QString> _tryRewriteToMp4(const QString &url);
    static bool _shouldPreferCompatibilityVariant(const QString &url, const QString &contentType);
    static bool _shouldRequireAudioTranscode(const QString &url);
    static QList<_LoadAttempt> _buildLoadAttempts(const QString &url);
    static QString _describeError(const QString &outcome);

    QStringList diagnostics() const { return m_diagnostics; }
    bool isConnected() const;
    // A connect waits for its TLS handshake.
    bool isConnecting() const { return !m_pendingSocket.isNull(); }
    // A disconnect runs (it may wait for the audio relay to exit).
    bool isClosing() const { return m_closing > 0; }
    bool mediaLoaded() const { return m_mediaLoaded; }
    std::optional<QString> transportId() const { return m_transportId; }
    std::optional<qint64> mediaSessionId() const { return m_mediaSessionId; }
    std::optional<qint64> audioTrackId() const { return m_audioTrackId; }

    void setErrorCallback(std::function<void(const QString &)> callback) { m_onError = std::move(callback); }
    void setEndedCallback(std::function<void()> callback) { m_onEnded = std::move(callback); }

    static QString _describeIdleReason(const QString &reason);

Q_SIGNALS:
    // Every received message except heartbeats.
    void messageReceived(const orvanel::CastMessage &message);

private:
    friend class CastSessionTest;

    struct ReceiverApp {
        QString transportId;
        std::optional<QString> sessionId;
    };

    void _sendJson(
        const QString &sourceId, const QString &destinationId, const QString &namespaceName, const QByteArray &payload);
    void _sendConnect(const QString &destinationId);
    void _startHeartbeat();
    void _startListening();
    void _onData(QByteArrayView chunk);
    void _handleMessage(const CastMessage &message);
    void _log(const QString &text);
    int _nextRequestId() { return ++m_requestCounter; }
    QCoro::Task<std::optional<ReceiverApp>> _forceLaunchReceiver();
    QCoro::Task<std::optional<ReceiverApp>> _waitForReceiverApp(Millis timeout);
    void _setReceiverVolume();
    // True when the application reported media status within 5 seconds.
    QCoro::Task<bool> _waitForMediaReady(QString transportId);
    void _startCastStatusWatch(const QString &transportId);
    void _stopCastStatusWatch();

public:
    // Reads one media status entry (session id, first audio track); open to fuzzing.
    void _captureMediaStatus(const json::Value &entry);

private:
    QCoro::Task<QList<_LoadAttempt>> _buildAudioTranscodeAttempts(QString url);
    // "ok", "timeout", "IDLE:" + reason, or the receiver's error reason.
    QCoro::Task<QString> _waitForLoadResult(Millis timeout);
    void _sendLoad(const _LoadAttempt &attempt, const QString &title, const std::optional<QString> &poster);
    void _setMediaVolume(const QString &transportId);
    void _selectFirstAudioTrack(const QString &transportId);
    void _sendPlay(const QString &transportId);
    void _endCast();
    void _endCastWithError(const QString &text);
    QCoro::Task<> _stopAudioTranscode();
    void _stopAudioTranscodeSoon();
    // A wait closeNow() ends at once, and a disconnect soon.
    CastOneShot::Awaiter _wait(const CastOneShot &event, std::optional<Millis> timeout);
    // The connection `connection` was closed since (or the session was).
    bool _closedSince(quint64 connection) const { return m_closed || m_connection != connection; }

    Clock *m_clock;
    // Set by closeNow(): every wait still running ends, and what resumes stops there.
    bool m_closed = false;
    // Moves on at each disconnect and closeNow(): a connect, launch or load that started on an
    // earlier connection stops when it resumes.
    quint64 m_connection = 0;
    int m_closing = 0;
    std::vector<CastOneShot> m_waits;
    std::vector<CastOneShot> m_closeWaiters;
    std::unique_ptr<QSslSocket> m_socket;
    // The socket of a connect still waiting for its handshake.
    QPointer<QSslSocket> m_pendingSocket;
    std::optional<CastDevice> m_device;
    bool m_mediaLoaded = false;
    std::optional<QString> m_transportId;
    std::optional<qint64> m_mediaSessionId;
    std::optional<qint64> m_audioTrackId;
    std::shared_ptr<CastAudioTranscodeStream> m_audioTranscode;
    CastTranscodeSettings m_transcodeSettings;
    int m_requestCounter = 0;
    ClockTimer m_heartbeat;
    QMetaObject::Connection m_statusWatch;
    CastFrameReader m_reader;
    QStringList m_diagnostics;
    std::function<void(const QString &)> m_onError;
    std::function<void()> m_onEnded;
};

} // namespace orvanel
