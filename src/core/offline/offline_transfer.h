#pragma once

// The file-level half of downloads: the resumable transfer of one media file over HTTP
// with retries, the download of a poster image and the check that a finished file is not
// an HLS playlist. Keeps no state between calls; the partial file on disk is the only
// transfer state (its length is the resume offset).
//
// Failure texts are built from the error's kind and the HTTP status only: the transport's
// own texts may carry the address, and stream addresses carry the account's password.

#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"

#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace orvanel {

class HttpError;

enum class DownloadErrorKind { BadResponse, Connection, Timeout, Unknown };

class DownloadError : public AppException {
public:
    DownloadError(DownloadErrorKind kind, QString message) : AppException(std::move(message)), m_kind(kind) { }
    DownloadErrorKind kind() const { return m_kind; }

private:
    DownloadErrorKind m_kind;
};

// The download error standing for an HTTP client failure (never its transport text).
DownloadError downloadErrorFrom(const HttpError &error);

// Called per received chunk: bytes in the file so far, expected total (0: unknown).
using DownloadProgress = std::function<void(std::int64_t received, std::int64_t total)>;

struct StreamDownloadOptions {
    // Paces the waits between attempts.
    Clock *clock = &Clock::system();
    // Asked before a partial file is thrown away because the server ignored the resume
    // request; false keeps the file and fails the transfer.
    std::function<QCoro::Task<bool>(QString path)> mayDiscardFile;
    QNetworkAccessManager *networkAccessManager = nullptr;
};

inline constexpr int kStreamDownloadAttempts = 16;
inline constexpr Millis kStreamConnectTimeout {120000};
inline constexpr int kStreamMaxRedirects = 16;
// The user agent of every media and poster request.
extern const QByteArray kDownloadUserAgent;

// The wait before attempt `attempt` (none before the first).
Millis streamRetryDelay(int attempt);

// Downloads `url` (http or https only) into `targetPath`, resuming from the file's length
// with a range request. Returns the final length. Throws OperationCancelled when `cancel`
// fires, DownloadError otherwise.
QCoro::Task<std::int64_t> downloadStreamToFile(
    CancelToken cancel, QString targetPath, DownloadProgress onProgress, QUrl url, StreamDownloadOptions options = {});

// Fetches an image into `targetPath` (replacing it). False on any failure; never throws.
QCoro::Task<bool> downloadImageToFile(
    QString targetPath, QUrl url, QNetworkAccessManager *networkAccessManager = nullptr);

// True when the file's first 16 bytes, leading white space skipped, begin with "#EXTM3U".
// Any error gives false.
bool fileLooksLikeHlsManifest(const QString &path);
// The same test on the first bytes of a file.
bool _bytesLookLikeHlsManifest(QByteArrayView head);

// The total after the last "/" of a "content-range" value; none when it does not read.
std::optional<std::int64_t> _totalFromContentRange(QByteArrayView value);
// A "content-length" value as an integer; none when it does not read.
std::optional<std::int64_t> _contentLengthValue(QByteArrayView value);

// Only http and https addresses with a host are downloaded.
bool isDownloadableUrl(const QUrl &url);

} // namespace orvanel
