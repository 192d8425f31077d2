#pragma once

// Re-serves a network stream on this machine as HLS with stereo AAC audio: Debian's ffmpeg
// copies the video and re-encodes the audio into a rolling playlist in a temporary folder,
// and a small HTTP server hands that folder to the receiver under a random token.

#include "core/utils/clock.h"
#include "core/utils/errors.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QProcess;
class QTcpServer;
class QTemporaryDir;

namespace orvanel {

class CastAudioTranscodeException : public AppException {
public:
    using AppException::AppException;
};

using CastLogFunction = std::function<void(const QString &)>;

class CastHlsServer;

// A running transcode: the process, the server and the folder. Kept by the session.
class CastAudioTranscodeStream {
public:
    ~CastAudioTranscodeStream();

    QString playlistUrl() const { return m_playlistUrl; }
    QString folder() const;
    quint16 serverPort() const;

    // Terminates FFmpeg, closes the server and deletes the folder. Never throws; harmless twice.
    QCoro::Task<> stop();

private:
    friend class CastAudioTranscodeServer;
    CastAudioTranscodeStream() = default;

    Clock *m_clock = &Clock::system();
    QString m_playlistUrl;
    std::unique_ptr<CastHlsServer> m_server;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_folder;
};

struct CastTranscodeSettings {
    Clock *clock = &Clock::system();
    // The machine's interface addresses, in order.
    std::function<QList<QHostAddress>()> interfaceAddresses;
    // Environment read for FFMPEG_PATH; the process environment when unset.
    std::function<QString(const char *name)> environment;
    // The folder of the running executable; the application's when empty.
    QString applicationDir;
    // Folders searched for `ffmpeg` last; the PATH when unset.
    std::optional<QStringList> searchPaths;
};

class CastAudioTranscodeServer {
public:
    // Starts FFmpeg on `streamUrl` (http or https only) and returns once its playlist holds a
    // segment. Throws CastAudioTranscodeException or the error of a failed step.
    static QCoro::Task<std::shared_ptr<CastAudioTranscodeStream>> start(const QString &receiverHost,
        const QString &streamUrl, CastLogFunction log, const CastTranscodeSettings &settings = {});

    // The 48 FFmpeg arguments for a stream and a folder.
    static QStringList ffmpegArguments(const QString &streamUrl, const QString &folder);
    // The address of this machine the receiver can reach: one in its /24, else the first usable.
    static QHostAddress _pickReachableHostAddress(const QString &receiverHost, const QList<QHostAddress> &addresses);
    static std::optional<QString> _findFfmpeg(const CastTranscodeSettings &settings);
    static QString _randomToken();
};

} // namespace orvanel
