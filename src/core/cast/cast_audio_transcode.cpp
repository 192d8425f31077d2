/*
 * Runs FFmpeg to turn a network stream into a rolling HLS playlist with AAC audio, and serves the
 * files over HTTP to a receiver on the local network. `start` checks the address, finds FFmpeg,
 * opens the server and launches the process, then returns once the playlist names a segment. The
 * returned stream owns the temporary folder, the server and the process; `stop` ends them in an
 * order that keeps FFmpeg from writing into a removed folder. Waiting is done in coroutines, so
 * objects that can go away during a suspension are checked again afterwards.
 */
#include "core/cast/cast_audio_transcode.h"

#include "core/cast/cast_device.h"
#include "core/cast/cast_wait.h"
#include "core/utils/async.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <array>

namespace orvanel {

namespace {

// Counted from the moment FFmpeg has started. With one look every 250 ms this gives about 100
// looks at the playlist.
constexpr Millis kPlaylistDeadline {25000};
constexpr Millis kPlaylistPoll {250};
constexpr Millis kFilePoll {100};
// A segment request may wait 5 s, about 50 checks at `kFilePoll`; the playlist gets 1 s, because
// `start` has already seen it on disk.
constexpr Millis kSegmentWait {5000};
constexpr Millis kOtherFileWait {1000};
constexpr Millis kTerminateGrace {2000};
// Limits what is buffered for a connection whose request head has not ended yet.
constexpr qsizetype kMaxRequestHead = 16 * 1024;

// Leaves out addresses another device cannot connect to: 127.x.x.x, 169.254.x.x and 0.0.0.0. IPv6
// is left out too, since the playlist URL is built without the brackets it would need.
bool _isUsableIpv4(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && !address.isLinkLocal()
        && address != QHostAddress(QHostAddress::AnyIPv4);
}

// Directories must not count: `_findFfmpeg` tries "ffmpeg" beside the app, which is a folder when
// the program sits in "ffmpeg/bin".
bool _isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Any status without its own case goes out as 404, so a new status needs a case here.
QByteArray _statusLine(int status)
{
    switch (status) {
    case 200:
        return "HTTP/1.1 200 OK\r\n";
    case 400:
        return "HTTP/1.1 400 Bad Request\r\n";
    default:
        return "HTTP/1.1 404 Not Found\r\n";
    }
}

// `length` must be the exact size of the body the caller appends. The playlist is rewritten all
// the time, hence no-store, and the open origin header lets a web-based player read the replies.
QByteArray _head(int status, const QByteArray &contentType, qint64 length)
{
    QByteArray head = _statusLine(status);
    head += "Access-Control-Allow-Origin: *\r\nCache-Control: no-store\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    return head;
}

// Splits output into lines as it arrives; the last unfinished line waits for the next read.
class LineSplitter {
public:
    // Both '\n' and '\r' end a line, so "a\r\nb" yields "a" and an empty line and keeps "b". The
    // empty ones are dropped by the caller.
    QStringList push(const QByteArray &bytes)
    {
        m_pending += bytes;
        QStringList lines;
        qsizetype start = 0;
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (m_pending[i] == '\n' || m_pending[i] == '\r') {
                lines.append(QString::fromUtf8(m_pending.mid(start, i - start)));
                start = i + 1;
            }
        }
        // `start` is just past the last line end, or 0 when there was none, in which case
        // everything stays pending.
        m_pending.remove(0, start);
        return lines;
    }
    // Hands out the unfinished line once the process has ended and empties the buffer, so a second
    // call gives an empty text.
    QString rest() { return QString::fromUtf8(std::exchange(m_pending, {})); }

private:
    // Kept as bytes and decoded per finished line, so a UTF-8 character split between two reads
    // stays intact.
    QByteArray m_pending;
};

} // namespace

// Serves the transcode folder over plain HTTP/1.1, one request per connection. Only the
// playlist and segment names are served, under the token.
class CastHlsServer : public QObject {
public:
    CastHlsServer(QString token, QString folder, CastLogFunction log, Clock &clock)
        : m_token(std::move(token)), m_folder(std::move(folder)), m_log(std::move(log)), m_clock(&clock)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket starts as a child of the QTcpServer; moving it here lets `close` find
                // it with `findChildren`.
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Port 0 lets the system pick a free port, so `port` is meaningful only after this has
    // succeeded.
    bool listen() { return m_server.listen(QHostAddress(QHostAddress::AnyIPv4), 0); }
    quint16 port() const { return m_server.serverPort(); }

    void close()
    {
        m_server.close();
        for (QTcpSocket *socket : findChildren<QTcpSocket *>()) {
            // Drops the `readyRead` handler first, so that no new request begins while the socket
            // is torn down. The second `deleteLater`, through `disconnected`, does no harm.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }

    // Decides a request path: status (200 when the file should be looked for) and the file name.
    static std::pair<int, QString> route(const QByteArray &target, const QString &token)
    {
        // For example "/TOKEN/segment_00012.ts?x=1" loses its query, splits into "TOKEN" and
        // "segment_00012.ts", and gives 200 with that file name.
        QByteArray path = target;
        if (const qsizetype q = path.indexOf('?'); q >= 0)
            path.truncate(q);
        if (!path.startsWith('/'))
            return {404, {}};
        const QList<QByteArray> segments = path.mid(1).split('/');
        // A wrong token gets the same 404 as an unknown file, so the reply does not tell the two
        // apart.
        if (segments.size() != 2 || QUrl::fromPercentEncoding(segments[0]) != token)
            return {404, {}};
        // Decoding comes after the split, so an encoded slash such as "%2F" stays inside the name
        // and is caught by the next check.
        const QString name = QUrl::fromPercentEncoding(segments[1]);
        if (name.contains(QLatin1String("..")) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            return {400, {}};
        // Must match the names in `ffmpegArguments`. "%05d" pads to five digits but grows beyond
        // them after segment 99999, hence "five or more".
        static const QRegularExpression served(QStringLiteral("^(index\\.m3u8|segment_[0-9]{5,}\\.ts)$"));
        if (!served.match(name).hasMatch())
            return {404, {}};
        return {200, name};
    }

private:
    void onReadable(QTcpSocket *socket)
    {
        // Whatever the client sends after its first request head is ignored.
        if (socket->property("handled").toBool())
            return;
        // A head can arrive in several pieces; what came earlier is kept as a property on the
        // socket until the blank line is found.
        QByteArray head = socket->property("head").toByteArray() + socket->readAll();
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head.size() > kMaxRequestHead)
                socket->abort();
            else
                socket->setProperty("head", head);
            return;
        }
        // Set before the handler starts, since `handle` may wait seconds for a file and more bytes
        // arriving meanwhile must not start a second reply.
        socket->setProperty("handled", true);
        // "GET /TOKEN/index.m3u8 HTTP/1.1" gives the path at index 1. A malformed line gives an
        // empty path there, which `route` answers with 404.
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        runDetached(handle(QPointer<QTcpSocket>(socket), requestLine.value(1)), QStringLiteral("cast hls request"));
    }

    QCoro::Task<> handle(QPointer<QTcpSocket> socket, QByteArray target)
    {
        // Both the server and the socket can be deleted while the file is awaited, so members are
        // used after the wait only once `self` has been checked.
        QPointer<CastHlsServer> self(this);
        const auto [status, name] = route(target, m_token);
        if (status != 200) {
            reply(socket, _head(status, {}, 0));
            co_return;
        }
        const QString path = QDir(m_folder).filePath(name);
        const bool found = co_await _waitForRequestedFile(path, name);
        if (!self || !socket)
            co_return;
        if (!found) {
            m_log(QStringLiteral("HLS request 404: ") + name);
            reply(socket, _head(404, {}, 0));
            co_return;
        }
        QFile file(path);
        // The file can disappear between the wait and this point, because FFmpeg deletes old
        // segments; that ends as a 404 as well.
        if (!file.open(QIODevice::ReadOnly)) {
            m_log(QStringLiteral("Could not serve Cast transcode file %1: %2").arg(name, file.errorString()));
            reply(socket, _head(404, {}, 0));
            co_return;
        }
        const QByteArray type = name.endsWith(QLatin1String(".m3u8"))
            ? QByteArray("application/x-mpegURL; charset=utf-8")
            : QByteArray("video/mp2t");
        m_log(QStringLiteral("HLS request 200: ") + name);
        // The file is read whole: FFmpeg renames complete segments into place and may delete
        // them while they are sent.
        const QByteArray body = file.readAll();
        // The length comes from the bytes actually read, so the header and the body agree.
        reply(socket, _head(200, type, body.size()) + body);
    }

    static void reply(QTcpSocket *socket, const QByteArray &bytes)
    {
        // The connection may have ended while the request was waiting.
        if (!socket)
            return;
        socket->write(bytes);
        // Closes only after the written bytes have been sent, so the reply is not cut short.
        socket->disconnectFromHost();
    }

    // Polls until the file exists or the time for its kind is up. Existence is enough, because
    // FFmpeg renames finished files into place.
    QCoro::Task<bool> _waitForRequestedFile(QString path, QString name)
    {
        QPointer<CastHlsServer> self(this);
        // Held locally, so the loop does not read a member through `this` right after a sleep in
        // which the server may have been deleted.
        Clock *clock = m_clock;
        const auto deadline
            = clock->monotonicMs() + (name.endsWith(QLatin1String(".ts")) ? kSegmentWait : kOtherFileWait).count();
        while (clock->monotonicMs() < deadline) {
            if (QFileInfo::exists(path))
                co_return true;
            co_await sleepFor(*clock, kFilePoll);
            if (!self)
                co_return false;
        }
        // One last look, for a file that appeared during the final sleep.
        co_return QFileInfo::exists(path);
    }

    QTcpServer m_server;
    QString m_token;
    QString m_folder;
    CastLogFunction m_log;
    Clock *m_clock;
};

namespace {

// Together with `kTerminateGrace` this bounds the wait in `stop` to about 3 s.
constexpr Millis kKillGrace {1000};

// Kills FFmpeg without waiting on the UI thread: the process object goes once the exit is
// reported, or with the application object at the latest.
void _reapProcess(std::unique_ptr<QProcess> process)
{
    if (!process)
        return;
    // Removes the output and exit handlers, so nothing is logged for a stream that is gone.
    process->disconnect();
    if (process->state() == QProcess::NotRunning)
        return;
    process->kill();
    // Ownership leaves the smart pointer here, since destroying a QProcess that is still running
    // would block until it exits.
    QProcess *reaped = process.release();
    reaped->setParent(QCoreApplication::instance());
    QObject::connect(reaped, &QProcess::finished, reaped, &QObject::deleteLater);
}

} // namespace

// Also covers a stream dropped without `stop`. FFmpeg is killed at once here, whereas `stop` first
// gives it time to end by itself.
CastAudioTranscodeStream::~CastAudioTranscodeStream()
{
    _reapProcess(std::move(m_process));
}

QString CastAudioTranscodeStream::folder() const
{
    return m_folder ? m_folder->path() : QString();
}

quint16 CastAudioTranscodeStream::serverPort() const
{
    return m_server ? m_server->port() : 0;
}

namespace {

QCoro::Task<> _awaitExit(QProcess *process, Clock &clock)
{
    // A process that is not running will not report an exit, so waiting for one would only use up
    // both grace periods.
    if (!process || process->state() == QProcess::NotRunning)
        co_return;
    CastOneShot finished;
    // Connected before the first suspension, so an exit cannot slip by between the state check and
    // the wait.
    QObject::connect(process, &QProcess::finished, process, [finished] { finished.fire(); });
    if (co_await finished.wait(clock, kTerminateGrace))
        co_return;
    // The UI thread never blocks on the exit: a process still running after the kill is
    // reaped when the stream goes.
    process->kill();
    co_await finished.wait(clock, kKillGrace);
}

} // namespace

// Can be called again: an ended process and a closed server are passed over. Exceptions are
// swallowed because `start` calls this while cleaning up and must still report its own failure.
QCoro::Task<> CastAudioTranscodeStream::stop()
{
    try {
        if (m_process) {
            // Has to come before `_awaitExit` connects its exit handler, which this call would
            // otherwise remove too.
            m_process->disconnect(); // the two line readers
            if (m_process->state() != QProcess::NotRunning)
                m_process->terminate();
        }
        if (m_server)
            m_server->close();
        // A process that ignores the termination signal is killed after a grace period.
        auto exit = _awaitExit(m_process.get(), *m_clock);
        co_await std::move(exit);
        // Removed only after the wait for the exit, because a running FFmpeg would still be
        // writing segments here.
        if (m_folder && QFileInfo::exists(m_folder->path()))
            m_folder->remove();
    } catch (...) {
    }
}

// Copies the video untouched and re-encodes only the audio, to stereo AAC. The "?" in each map
// makes that track optional, so a stream without video or without audio is still accepted.
QStringList CastAudioTranscodeServer::ffmpegArguments(const QString &streamUrl, const QString &folder)
{
    const QDir dir(folder);
    // Thirty segments of about 2 s keep roughly the last minute in the playlist, and the delete
    // threshold leaves 30 older ones on disk for a player that lags behind. "temp_file" is what
    // makes files appear under their final name only when complete, which the server relies on.
    return {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("warning"),
        QStringLiteral("-nostdin"), QStringLiteral("-reconnect"), QStringLiteral("1"),
        QStringLiteral("-reconnect_streamed"), QStringLiteral("1"), QStringLiteral("-reconnect_at_eof"),
        QStringLiteral("1"), QStringLiteral("-reconnect_delay_max"), QStringLiteral("4"), QStringLiteral("-re"),
        QStringLiteral("-i"), streamUrl, QStringLiteral("-map"), QStringLiteral("0:v:0?"), QStringLiteral("-map"),
        QStringLiteral("0:a:0?"), QStringLiteral("-dn"), QStringLiteral("-sn"), QStringLiteral("-c:v"),
        QStringLiteral("copy"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
        QStringLiteral("192k"), QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"),
        QStringLiteral("48000"), QStringLiteral("-max_muxing_queue_size"), QStringLiteral("2048"), QStringLiteral("-f"),
        QStringLiteral("hls"), QStringLiteral("-hls_time"), QStringLiteral("2"), QStringLiteral("-hls_list_size"),
        QStringLiteral("30"), QStringLiteral("-hls_delete_threshold"), QStringLiteral("30"),
        QStringLiteral("-hls_flags"), QStringLiteral("delete_segments+omit_endlist+independent_segments+temp_file"),
        QStringLiteral("-hls_segment_type"), QStringLiteral("mpegts"), QStringLiteral("-hls_segment_filename"),
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("segment_%05d.ts"))),
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("index.m3u8")))};
}

QHostAddress CastAudioTranscodeServer::_pickReachableHostAddress(
    const QString &receiverHost, const QList<QHostAddress> &addresses)
{
    const auto receiver = castIpv4Parts(receiverHost);
    std::optional<QHostAddress> first;
    for (const QHostAddress &address : addresses) {
        if (!_isUsableIpv4(address))
            continue;
        if (!first)
            first = address;
        const quint32 v4 = address.toIPv4Address();
        if (receiver && int(v4 >> 24) == (*receiver)[0] && int((v4 >> 16) & 0xFF) == (*receiver)[1]
            && int((v4 >> 8) & 0xFF) == (*receiver)[2])
            return address;
    }
    if (!first)
        throw CastAudioTranscodeException(
            QStringLiteral("No local IPv4 address is available for the TV to reach the transcode server."));
    return *first;
}

// Looks at FFMPEG_PATH first, then beside the application, then on the search path. A variable
// that names no file is passed over, not reported as an error.
std::optional<QString> CastAudioTranscodeServer::_findFfmpeg(const CastTranscodeSettings &settings)
{
    const QString fromEnv
        = (settings.environment ? settings.environment("FFMPEG_PATH") : qEnvironmentVariable("FFMPEG_PATH")).trimmed();
    if (_isFile(fromEnv))
        return fromEnv;
    const QString appDir
        = settings.applicationDir.isEmpty() ? QCoreApplication::applicationDirPath() : settings.applicationDir;
    for (const QString &candidate :
        {QDir(appDir).filePath(QStringLiteral("ffmpeg")), QDir(appDir).filePath(QStringLiteral("ffmpeg/bin/ffmpeg"))}) {
        if (_isFile(candidate))
            return candidate;
    }
    const QString onPath = settings.searchPaths
        ? QStandardPaths::findExecutable(QStringLiteral("ffmpeg"), *settings.searchPaths)
        : QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (_isFile(onPath))
        return onPath;
    return std::nullopt;
}

// Four 32-bit words make 16 random bytes, written as 22 characters once the padding is dropped.
// The URL-safe alphabet has no '/', so the token stays a single path segment.
QString CastAudioTranscodeServer::_randomToken()
{
    std::array<quint32, 4> words {};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), 16);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QCoro::Task<std::shared_ptr<CastAudioTranscodeStream>> CastAudioTranscodeServer::start(
    const QString &receiverHost, const QString &streamUrl, CastLogFunction log, const CastTranscodeSettings &settings)
{
    // Copies: the caller's texts may not outlive the first suspension.
    const QString host = receiverHost;
    const QString url = streamUrl;
    const CastTranscodeSettings config = settings;
    // Only referred to, not copied: the clock must outlive the returned stream, whose `stop` still
    // waits on it.
    Clock &clock = *config.clock;

    // FFmpeg reads only network streams: no local files or pseudo-protocols from outside data.
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw CastAudioTranscodeException(QStringLiteral("Only http and https streams can be transcoded for Cast."));

    // Looked up before the folder and server are created, so a missing program leaves nothing to
    // clean up.
    const auto ffmpeg = _findFfmpeg(config);
    if (!ffmpeg)
        throw CastAudioTranscodeException(QStringLiteral("FFmpeg was not found. Install FFmpeg or place the ffmpeg "
                                                         "program next to the app to enable Cast audio transcoding."));
    log(QStringLiteral("Using FFmpeg: ") + *ffmpeg);

    const QHostAddress local = _pickReachableHostAddress(
        host, config.interfaceAddresses ? config.interfaceAddresses() : QNetworkInterface::allAddresses());

    std::shared_ptr<CastAudioTranscodeStream> stream(new CastAudioTranscodeStream());
    // Set right away, because `stop` dereferences it even when no process was started.
    stream->m_clock = &clock;
    stream->m_folder
        = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vardeno_cast_hls_XXXXXX")));
    if (!stream->m_folder->isValid())
        throw CastAudioTranscodeException(QStringLiteral("Could not create the Cast transcode folder."));
    const QString token = _randomToken();
    const QString folder = stream->m_folder->path();
    stream->m_server = std::make_unique<CastHlsServer>(token, folder, log, clock);
    if (!stream->m_server->listen()) {
        co_await stream->stop();
        throw CastAudioTranscodeException(QStringLiteral("Could not open the Cast transcode server."));
    }
    // Can be built only now, since the port is known only once the server listens.
    stream->m_playlistUrl
        = QStringLiteral("http://%1:%2/%3/index.m3u8").arg(local.toString()).arg(stream->m_server->port()).arg(token);
    log(QStringLiteral("Serving transcoded Cast HLS at ") + stream->m_playlistUrl);

    // The failure is carried out of the handler because `co_await` is not allowed inside a catch
    // block, and the cleanup has to wait.
    std::exception_ptr failure;
    try {
        stream->m_process = std::make_unique<QProcess>();
        QProcess *process = stream->m_process.get();
        process->setProgram(*ffmpeg);
        process->setArguments(ffmpegArguments(url, folder));
        // One splitter per channel, so half lines from the two outputs never mix. They are shared
        // because the handlers go on using them after this coroutine has returned.
        auto errLines = std::make_shared<LineSplitter>();
        auto outLines = std::make_shared<LineSplitter>();
        auto emitLines = [log](const QStringList &lines) {
            for (const QString &line : lines) {
                if (!line.trimmed().isEmpty())
                    log(QStringLiteral("ffmpeg: ") + line);
            }
        };
        QObject::connect(process, &QProcess::readyReadStandardError, process,
            [process, errLines, emitLines] { emitLines(errLines->push(process->readAllStandardError())); });
        QObject::connect(process, &QProcess::readyReadStandardOutput, process,
            [process, outLines, emitLines] { emitLines(outLines->push(process->readAllStandardOutput())); });

        CastOneShot exited;
        auto exitCode = std::make_shared<int>(0);
        CastOneShot started;
        QObject::connect(process, &QProcess::started, process, [started] { started.fire(); });
        QObject::connect(
            process, &QProcess::errorOccurred, process, [started, exited, exitCode](QProcess::ProcessError e) {
                // When the program cannot be started, `finished` is not emitted, so this handler
                // has to release the waiter itself. Code -1 marks the case.
                if (e == QProcess::FailedToStart) {
                    *exitCode = -1;
                    // Fired before `started`, so that the code resumed by `started` already finds
                    // `exited` set.
                    exited.fire();
                    started.fire();
                }
            });
        QObject::connect(
            process, &QProcess::finished, process, [process, exited, exitCode, errLines, emitLines](int code) {
                // Logs what was still unread, plus a last line without a line end, which often
                // holds the reason for the exit.
                emitLines(errLines->push(process->readAllStandardError()) + QStringList {errLines->rest()});
                *exitCode = code;
                exited.fire();
            });
        process->start(QIODevice::ReadOnly);
        // Needs no time limit, as either `started` or the failure handler fires it.
        auto startedWait = started.wait(clock, std::nullopt);
        co_await startedWait;
        // A process that started and has already ended is not treated as a start failure; the loop
        // below deals with it and reports its exit code.
        if (process->state() == QProcess::NotRunning && exited.fired() && *exitCode == -1)
            throw CastAudioTranscodeException(QStringLiteral("Could not start FFmpeg: ") + process->errorString());
        log(QStringLiteral("Started FFmpeg audio transcode process pid=") + QString::number(process->processId()));

        // _waitForPlaylistReady
        const QString playlist = QDir(folder).filePath(QStringLiteral("index.m3u8"));
        const auto deadline = clock.monotonicMs() + kPlaylistDeadline.count();
        bool ready = false;
        while (clock.monotonicMs() < deadline) {
            // Opened afresh on each round, since FFmpeg replaces the playlist with a new file.
            QFile file(playlist);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray text = file.readAll();
                // A playlist with only its header would leave the receiver nothing to play, so at
                // least one segment entry is required.
                if (text.contains("#EXTINF") && text.contains(".ts")) {
                    log(QStringLiteral("FFmpeg HLS playlist is ready."));
                    ready = true;
                    break;
                }
            }
            // Checked after the playlist, so a short stream that FFmpeg has already finished still
            // counts as ready.
            if (exited.fired())
                throw CastAudioTranscodeException(
                    QStringLiteral("FFmpeg stopped before the Cast audio stream was ready (exit %1).").arg(*exitCode));
            auto poll = sleepFor(clock, kPlaylistPoll);
            co_await std::move(poll);
        }
        if (!ready)
            throw CastAudioTranscodeException(QStringLiteral("FFmpeg did not produce a Cast audio stream in time."));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The process, server and folder are dealt with before the caller sees the error.
        co_await stream->stop();
        std::rethrow_exception(failure);
    }
    co_return stream;
}

} // namespace orvanel
