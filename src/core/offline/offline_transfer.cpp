/*
 * Transfers one media file in a loop of attempts, each of which measures the file on disk, asks
 * for the rest and appends what arrives. The head callback decides from status and size headers
 * whether the body is wanted and opens the file; the chunk callback writes to it and reports
 * progress. Both record what happened in a shared Attempt, which the code after the request reads
 * to return, retry or throw. Between attempts only the file and the last known total carry over.
 * Posters take a simpler path: one request, held in memory, then written and renamed.
 */
#include "core/offline/offline_transfer.h"

#include "core/utils/http_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace orvanel {

Q_LOGGING_CATEGORY(lcOfflineTransfer, "orvanel.offline")

const QByteArray kDownloadUserAgent = QByteArrayLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0.0.0 Safari/537.36");

namespace {

// The network stack reads at most this far ahead of the file: memory stays flat on fast links
// (unbounded, a loopback transfer buffered hundreds of megabytes and stalled the loop for 1.5 s).
constexpr qint64 kReadBufferBytes = 4 * 1024 * 1024;

std::optional<std::int64_t> readDecimal(QByteArrayView text)
{
    const QByteArray trimmed = text.toByteArray().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// The one value of a size header; "repeated" when it came more than once (Qt joins repeated
// headers with ", ").
struct SizeHeader {
    std::optional<QByteArray> value;
    bool repeated = false;
};

SizeHeader sizeHeader(const HttpResponse &head, const QByteArray &name)
{
    SizeHeader result;
    for (const auto &[key, value] : head.headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Catches both forms of repetition: two separate entries, and one joined value such as
        // "100, 100". Equal copies count as repeated too.
        if (result.value || value.contains(','))
            result.repeated = true;
        result.value = value;
    }
    return result;
}

// A missing file counts as length 0, so it is downloaded from the start just like an empty one.
qint64 fileLength(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// What one attempt learned from the answer's head and body.
struct Attempt {
    // Written by the two callbacks and read after the request ends. The flags tell a refusal by
    // the head callback apart from a failed write, since these lead to different outcomes.
    int status = 0;
    std::optional<std::int64_t> expectedTotal;
    std::int64_t received = 0;
    bool opened = false;
    bool writeFailed = false;
    bool repeatedSizeHeader = false;
    bool folderFailed = false;
    QFile file;
};

bool isLatin1Space(char c)
{
    // The cast matters where char is signed: 0x85 and 0xA0 would be negative there and fail the
    // comparisons.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0;
}

} // namespace

bool isDownloadableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

DownloadError downloadErrorFrom(const HttpError &error)
{
    // Ends in a connection error for plain connection failures and for a cancelled request; a bad
    // status without a response reads "HTTP 0".
    switch (error.kind()) {
    case HttpErrorKind::BadStatus:
        return DownloadError(DownloadErrorKind::BadResponse,
            QStringLiteral("HTTP %1").arg(error.response() ? error.response()->status : 0));
    case HttpErrorKind::ConnectTimeout:
        return DownloadError(DownloadErrorKind::Timeout, QStringLiteral("Connection timed out"));
    case HttpErrorKind::ReceiveTimeout:
        return DownloadError(DownloadErrorKind::Timeout, QStringLiteral("Receive timed out"));
    case HttpErrorKind::Redirect:
        return DownloadError(DownloadErrorKind::BadResponse, QStringLiteral("Redirect refused"));
    case HttpErrorKind::Protocol:
        return DownloadError(DownloadErrorKind::BadResponse, QStringLiteral("Invalid response"));
    case HttpErrorKind::Certificate:
        return DownloadError(DownloadErrorKind::Connection, QStringLiteral("Secure connection failed"));
    case HttpErrorKind::Connection:
    case HttpErrorKind::Cancelled:
        break;
    }
    return DownloadError(DownloadErrorKind::Connection, QStringLiteral("Connection failed"));
}

Millis streamRetryDelay(int attempt)
{
    if (attempt < 1)
        return Millis(0);
    // Grows by 200 per attempt up to the eighth: 600 ms before attempt 1, 2000 ms before attempt 8
    // and each later one. All 15 waits together come to 24.4 s.
    return Millis(400 + 200 * std::min(attempt, 8));
}

std::optional<std::int64_t> _totalFromContentRange(QByteArrayView value)
{
    const qsizetype slash = value.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    // For "bytes 500-999/1000" this reads "1000", the size of the whole file and not of the part
    // being sent.
    return readDecimal(value.sliced(slash + 1));
}

std::optional<std::int64_t> _contentLengthValue(QByteArrayView value)
{
    return readDecimal(value);
}

bool _bytesLookLikeHlsManifest(QByteArrayView head)
{
    qsizetype i = 0;
    while (i < head.size() && isLatin1Space(head[i]))
        ++i;
    // If the head is all white space, i equals its size and the slice is an empty view, which
    // gives false.
    return head.sliced(i).startsWith("#EXTM3U");
}

bool fileLooksLikeHlsManifest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The tag takes 7 of the 16 bytes, so it is found after at most 9 leading white space
    // characters.
    const QByteArray head = file.read(16);
    return !head.isEmpty() && _bytesLookLikeHlsManifest(head);
}

QCoro::Task<std::int64_t> downloadStreamToFile(
    CancelToken cancel, QString targetPath, DownloadProgress onProgress, QUrl url, StreamDownloadOptions options)
{
    if (!isDownloadableUrl(url))
        throw DownloadError(DownloadErrorKind::BadResponse, QStringLiteral("Unsupported address"));
    HttpClient client(nullptr, options.networkAccessManager);
    // Total learned by an earlier attempt, used when a later answer does not state one. It is
    // reset whenever the file is removed, because a fresh download may have another size.
    std::optional<std::int64_t> lastTotal;

    for (int attempt = 0; attempt < kStreamDownloadAttempts; ++attempt) {
        cancel.throwIfCancelled();
        if (attempt > 0) {
            co_await sleepFor(*options.clock, streamRetryDelay(attempt));
            cancel.throwIfCancelled();
        }
        // Measured anew on each attempt, so the resume offset is what really reached the disk, not
        // what a callback counted.
        const qint64 existing = fileLength(targetPath);

        // The attempt's own token: the caller's cancellation and a failed write both end it.
        CancelToken attemptToken;
        const int forward = cancel.onCancel([attemptToken]() mutable { attemptToken.cancel(); });
        // Runs on each way out of the attempt, including continue and throw, so the caller's token
        // does not collect one callback per retry.
        const auto unforward = qScopeGuard([&] { cancel.disconnect(forward); });
        auto state = std::make_shared<Attempt>();
        state->file.setFileName(targetPath);

        HttpRequestOptions request;
        request.url = url;
        request.setHeader("user-agent", kDownloadUserAgent);
        // With 400 bytes on disk this sends "bytes=400-"; an empty file sends no range and gets
        // the whole body.
        if (existing >= 1)
            request.setHeader("range", "bytes=" + QByteArray::number(existing) + '-');
        request.connectTimeout = kStreamConnectTimeout;
        request.redirects = RedirectPolicy::Follow;
        request.maxRedirects = kStreamMaxRedirects;
        // Error statuses must come back as a response, because 416 and other statuses are handled
        // one by one below.
        request.throwOnErrorStatus = false;
        request.cancel = attemptToken;
        request.readBufferSize = kReadBufferBytes;
        request.onHead = [state, existing, lastTotal, targetPath](const HttpResponse &head) {
            state->status = head.status;
            if (head.status < 200 || head.status > 299)
                return false;
            if (head.status == 200 && existing >= 1)
                return false; // the range was ignored: nothing of this body is wanted
            state->expectedTotal = lastTotal;
            if (head.status == 206) {
                const SizeHeader range = sizeHeader(head, "content-range");
                state->repeatedSizeHeader = range.repeated;
                if (range.value) {
                    if (const auto total = _totalFromContentRange(*range.value))
                        state->expectedTotal = total;
                }
            } else if (head.status == 200) {
                const SizeHeader length = sizeHeader(head, "content-length");
                state->repeatedSizeHeader = length.repeated;
                if (length.value) {
                    // Reached only when nothing was on disk, so the content length is the size of
                    // the whole file. A length of 0 is not taken as a total.
                    if (const auto total = _contentLengthValue(*length.value); total && *total >= 1)
                        state->expectedTotal = total;
                }
            }
            // With more than one size given, none can be trusted to tell when the file is
            // complete, so the body is refused before the file is opened.
            if (state->repeatedSizeHeader)
                return false;
            const QString folder = QFileInfo(targetPath).absolutePath();
            if (!QDir().mkpath(folder)) {
                state->folderFailed = true;
                return false;
            }
            // Append keeps the bytes already there; truncating would throw away the part being
            // resumed.
            const QIODevice::OpenMode mode = existing < 1 ? (QIODevice::WriteOnly | QIODevice::Truncate)
                                                          : (QIODevice::WriteOnly | QIODevice::Append);
            if (!state->file.open(mode)) {
                state->writeFailed = true;
                return false;
            }
            state->opened = true;
            // Starts at the resume offset so that progress covers the whole file: 400 on disk plus
            // a chunk of 100 reports 500.
            state->received = existing;
            return true;
        };
        request.onChunk = [state, cancel, attemptToken, onProgress](QByteArrayView chunk) mutable {
            if (cancel.isCancelled() || state->writeFailed)
                return;
            if (state->file.write(chunk.data(), chunk.size()) != chunk.size()) {
                state->writeFailed = true;
                // Cancels only this attempt. The caller's token stays untouched, which is how the
                // catch below tells a failed write from a real cancellation.
                attemptToken.cancel();
                return;
            }
            state->received += chunk.size();
            if (onProgress)
                onProgress(state->received, state->expectedTotal.value_or(0));
        };

        HttpResponse response;
        std::optional<HttpError> failure;
        try {
            auto exchange = client.send(request); // named: see the note on co_await in try blocks
            response = co_await std::move(exchange);
        } catch (const OperationCancelled &) {
            state->file.close();
            // Rethrows unless the cancellation came from a failed write alone; that case goes on
            // to the retry below.
            if (cancel.isCancelled() || !state->writeFailed)
                throw;
        } catch (const HttpError &error) {
            failure = error;
        }
        state->file.close();

        // If 1000 bytes were expected and the link broke at 400, the total 1000 is kept and the
        // next attempt asks from byte 400. A file that could not be opened also lands here.
        if (state->writeFailed || (failure && state->opened)) {
            // Reading or writing broke off: resume from what reached the file.
            if (state->expectedTotal)
                lastTotal = state->expectedTotal;
            qCDebug(lcOfflineTransfer).noquote() << "[OFFLINE] transfer broke off; attempt" << attempt;
            continue;
        }
        if (failure) {
            // A request that fails before any body is retried only when a target file is present;
            // with none, the first failure is final.
            if (existing > 0 || QFile::exists(targetPath)) {
                qCDebug(lcOfflineTransfer).noquote()
                    << "[OFFLINE] request failed, retrying:" << httpErrorKindName(failure->kind());
                continue;
            }
            throw downloadErrorFrom(*failure);
        }
        if (state->repeatedSizeHeader)
            throw DownloadError(DownloadErrorKind::BadResponse, QStringLiteral("Repeated size header"));
        if (state->folderFailed)
            throw DownloadError(DownloadErrorKind::Unknown, QStringLiteral("Could not create the download folder"));

        // The requested start lies at or past the end: with 1000 of 1000 bytes on disk,
        // "bytes=1000-" gets this answer, and the file is taken as complete. An empty file is
        // removed and the download starts over.
        if (response.status == 416) {
            const qint64 length = fileLength(targetPath);
            if (length > 0)
                co_return length;
            QFile::remove(targetPath);
            lastTotal.reset();
            continue;
        }
        // The server sent the whole file instead of the rest, and appending it would corrupt the
        // partial one. Once the file is removed, the next attempt sends no range. Without a
        // mayDiscardFile callback it is removed unasked.
        if (response.status == 200 && existing >= 1) {
            if (options.mayDiscardFile) {
                auto allowed = options.mayDiscardFile(targetPath);
                if (!co_await std::move(allowed))
                    throw DownloadError(DownloadErrorKind::BadResponse, QStringLiteral("Resume refused by the server"));
            }
            QFile::remove(targetPath);
            lastTotal.reset();
            continue;
        }
        if (response.status < 200 || response.status > 299) {
            // A bad status is retried only while there is a file to resume.
            if (existing > 0 || QFile::exists(targetPath))
                continue;
            throw DownloadError(DownloadErrorKind::BadResponse, QStringLiteral("HTTP %1").arg(response.status));
        }
        if (!state->opened || response.status == 204 || response.status == 205)
            throw DownloadError(DownloadErrorKind::BadResponse, QStringLiteral("Empty response body"));

        const qint64 length = fileLength(targetPath);
        const std::optional<std::int64_t> expected = state->expectedTotal;
        // With no known total, a body that ended without an error counts as complete. The length
        // is read from disk after the file was closed.
        if (!expected || *expected < 1 || length >= *expected) {
            // A file of no bytes plays nothing: not a finished download.
            if (length == 0)
                throw DownloadError(DownloadErrorKind::BadResponse, QStringLiteral("Empty response body"));
            co_return length;
        }
        // A short body is no error: at 600 of 1000 bytes the loop goes round and asks for the
        // rest.
        lastTotal = expected;
        qCDebug(lcOfflineTransfer).noquote() << "[OFFLINE] body ended early at" << length << "of" << *expected;
    }
    throw DownloadError(DownloadErrorKind::Unknown, QStringLiteral("Download incomplete after retries"));
}

QCoro::Task<bool> downloadImageToFile(QString targetPath, QUrl url, QNetworkAccessManager *networkAccessManager)
{
    if (url.toString().trimmed().isEmpty() || !isDownloadableUrl(url))
        co_return false;
    try {
        HttpClient client(nullptr, networkAccessManager);
        HttpRequestOptions request;
        request.url = url;
        request.setHeader("user-agent", kDownloadUserAgent);
        request.connectTimeout = Millis(20000);
        request.receiveTimeout = Millis(30000);
        request.redirects = RedirectPolicy::Follow;
        request.maxRedirects = 8;
        auto exchange = client.send(request);
        const HttpResponse response = co_await std::move(exchange);
        if (response.status < 200 || response.status > 299 || response.body.isEmpty())
            co_return false;
        if (!QDir().mkpath(QFileInfo(targetPath).absolutePath()))
            co_return false;
        // Written beside the final name first, so a broken write never leaves half a picture.
        const QString temporary = targetPath + QStringLiteral(".tmp");
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            co_return false;
        }
        // The flush brings out errors that buffered writing would hide until close, before the old
        // picture is touched.
        const bool written = file.write(response.body) == response.body.size() && file.flush();
        file.close();
        if (!written) {
            QFile::remove(temporary);
            co_return false;
        }
        // QFile::rename does not overwrite an existing file, so the old picture has to go first.
        QFile::remove(targetPath);
        if (!QFile::rename(temporary, targetPath)) {
            QFile::remove(temporary);
            co_return false;
        }
        co_return true;
    } catch (...) {
        co_return false;
    }
}

} // namespace orvanel
